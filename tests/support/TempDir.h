// A scratch folder for tests, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class CTempDir {
public:
    CTempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "tressaline-test-XXXXXX");
        if (::mkdtemp(templ.data()) != nullptr) {
            m_path = templ;
        }
    }
    ~CTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    // Empty when the folder could not be made.
    std::filesystem::path m_path;
};
