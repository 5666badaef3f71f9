// Counts that a long run of a test takes from the environment, e.g. TRESSALINE_SOAK=1000000.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

// The whole number in the environment variable pszName, nDefault when it is not set. A value
// that is not a whole number from 1 to nMax gives nullopt and, in rError, why.
inline std::optional<long> CountSetting(const char* pszName, long nDefault, long nMax,
                                        std::string& rError) {
    const char* pszValue = std::getenv(pszName);
    if (pszValue == nullptr || *pszValue == '\0') {
        return nDefault;
    }
    char* pEnd = nullptr;
    errno = 0;
    const long n = std::strtol(pszValue, &pEnd, 10);
    if (errno != 0 || pEnd == pszValue || *pEnd != '\0' || n < 1 || n > nMax) {
        rError = std::string(pszName) + "=\"" + pszValue + "\": want a whole number from 1 to " +
                 std::to_string(nMax);
        return std::nullopt;
    }
    return n;
}
