// What a Qt test process shares with the desktop it runs on, replaced by its own: the print
// system, the per-user settings (Qt's file dialog keeps its last folder there) and the
// runtime folder. Make one at the start of main(), before the application and before
// anything asks for a printer; child processes inherit the same environment.
//
// With it, no printer of the machine is reachable: the print system's client library is
// pointed at a socket in the scratch folder where no print server listens, so a test
// process sees a system without printers and every page goes into a PDF file, whatever
// printers the machine has and whichever of them is its default. A test that wants a
// printer starts a print server of its own (tests/support/PrivatePrintServer.h) and points
// the processes it starts at that one.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/TempDir.h"

class CQtTestIsolation {
public:
    CQtTestIsolation() {
        if (m_dir.m_path.empty()) {
            std::fprintf(stderr, "cannot make a scratch folder for the test process\n");
            std::exit(2);
        }
        const std::filesystem::path config = m_dir.m_path / "config";
        const std::filesystem::path runtime = m_dir.m_path / "runtime";
        std::error_code ec;
        // Qt uses a runtime folder only when it is private.
        if (!std::filesystem::create_directories(config, ec) ||
            !std::filesystem::create_directories(runtime, ec) ||
            ::chmod(runtime.c_str(), 0700) != 0) {
            std::fprintf(stderr, "cannot make the folders of the test process in %s\n",
                         m_dir.m_path.c_str());
            std::exit(2);
        }
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("CUPS_SERVER", NoPrintServer().c_str(), 1);
        // A default printer named by the environment would be looked for on that server.
        ::unsetenv("PRINTER");
        ::unsetenv("LPDEST");
    }
    CQtTestIsolation(const CQtTestIsolation&) = delete;
    CQtTestIsolation& operator=(const CQtTestIsolation&) = delete;

    // The socket where no print server listens.
    std::filesystem::path NoPrintServer() const { return m_dir.m_path / "no-print-server"; }

private:
    CTempDir m_dir;
};
