// How far a run is, on standard error when that is a terminal: one line, written over as the
// run goes on ("tressaline-render: page 412 of 1000, 3.1 s left"), and cleared at the end.
// Nothing is shown where standard error is a file or a pipe, nor while an output goes to the
// terminal, so that no progress ever mixes into a file, a pipe or a picture.
#pragma once

#include <chrono>
#include <string>

class CProgress {
public:
    // nTotal steps of pszWhat ("page", "picture"); shown when bShow (the run asks for it and
    // standard error is a terminal).
    CProgress(int nTotal, const char* pszWhat, bool bShow);
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // Whether a progress line may be shown: standard error is a terminal, and no output
    // goes to one (bOutputOnTerminal).
    static bool CanShow(bool bOutputOnTerminal);

    // One more step done.
    void Step();
    // Clears the line, so that a message starts at the left; the next step shows it again.
    static void ClearLine();

    // "page 412 of 1000, 3.1 s left" after fElapsed seconds: the time left at the pace so far.
    static std::string Line(const char* pszWhat, int nDone, int nTotal, double fElapsed);

private:
    void Show();

    int m_nTotal;
    const char* m_pszWhat;
    bool m_bShow;
    int m_nDone = 0;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_shown;  // when the line was last written
};
