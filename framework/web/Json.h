// The little JSON that the web platform writes for the page: strings with their escapes.
#pragma once

#include <cstdio>
#include <string>

// s as a JSON string, quotes included. Bytes of 0x80 and above pass through: the text is
// UTF-8 and stays so.
inline std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
                break;
        }
    }
    return out + "\"";
}

inline const char* JsonBool(bool b) {
    return b ? "true" : "false";
}
