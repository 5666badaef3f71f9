#include "tools/render/Progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

// The progress line now on the terminal, if any.
CProgress* g_pShowing = nullptr;
bool g_bOnScreen = false;

// The line is written at most this often, and always at the last step.
constexpr auto kInterval = std::chrono::milliseconds(100);

}  // namespace

CProgress::CProgress(int nTotal, const char* pszWhat, bool bShow)
    : m_nTotal(nTotal),
      m_pszWhat(pszWhat),
      m_bShow(bShow),
      m_start(std::chrono::steady_clock::now()),
      m_shown(m_start - kInterval) {
    if (m_bShow) {
        g_pShowing = this;
    }
}

CProgress::~CProgress() {
    if (g_pShowing == this) {
        ClearLine();
        g_pShowing = nullptr;
    }
}

bool CProgress::CanShow(bool bOutputOnTerminal) {
    return isatty(STDERR_FILENO) == 1 && !bOutputOnTerminal;
}

std::string CProgress::Line(const char* pszWhat, int nDone, int nTotal, double fElapsed) {
    char sz[160];
    if (nDone <= 0 || nDone >= nTotal) {
        std::snprintf(sz, sizeof sz, "%s %d of %d", pszWhat, nDone, nTotal);
    } else {
        const double fLeft = fElapsed / nDone * (nTotal - nDone);
        std::snprintf(sz, sizeof sz, "%s %d of %d, %.1f s left", pszWhat, nDone, nTotal, fLeft);
    }
    return sz;
}

void CProgress::Step() {
    ++m_nDone;
    if (!m_bShow) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - m_shown >= kInterval || m_nDone == m_nTotal) {
        m_shown = now;
        Show();
    }
}

void CProgress::Show() {
    const double fElapsed = std::chrono::duration<double>(m_shown - m_start).count();
    // Back to the start of the line, the new text, and the rest of the old one erased.
    std::fprintf(stderr, "\rtressaline-render: %s\033[K",
                 Line(m_pszWhat, m_nDone, m_nTotal, fElapsed).c_str());
    std::fflush(stderr);
    g_bOnScreen = true;
}

void CProgress::ClearLine() {
    if (g_bOnScreen) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        g_bOnScreen = false;
    }
}
