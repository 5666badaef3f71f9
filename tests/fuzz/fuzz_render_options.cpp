// libFuzzer target for tressaline-render's command line. Each input is a list of arguments
// separated by NUL bytes. Parsing must never crash or read out of bounds (the target is
// built with AddressSanitizer and UndefinedBehaviorSanitizer), give the same answer twice,
// explain every refusal, and every option set it accepts must be one the tool can carry
// out: values inside their limits, options that agree with one another, a picture size
// that can be computed, and the same set again when written back as a canonical line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/OptionLines.h"

namespace {

void Require(bool bHolds, const std::vector<std::string>& args, const std::string& strWhat) {
    if (!bHolds) {
        std::fprintf(stderr, "command line: %s\nbroken: %s\n", optionlines::JoinArgs(args).c_str(),
                     strWhat.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::vector<std::string> args = optionlines::SplitArgs(pData, nSize);
    CRenderOptions options;
    const int nResult = optionlines::Parse(options, args);

    CRenderOptions again;
    const int nAgain = optionlines::Parse(again, args);
    Require(nResult == nAgain && options.m_strError == again.m_strError &&
                optionlines::Describe(options) == optionlines::Describe(again),
            args, "the same line parses the same way twice");

    switch (nResult) {
        case CRenderOptions::PARSE_ERROR:
            Require(!options.m_strError.empty(), args, "a refused line has a message");
            break;
        case CRenderOptions::PARSE_HELP:
        case CRenderOptions::PARSE_VERSION:
            break;
        case CRenderOptions::PARSE_OK: {
            Require(options.m_strError.empty(), args, "an accepted line has no message");
            const std::string strBroken = optionlines::Violations(options);
            Require(strBroken.empty(), args, strBroken);
            const std::vector<std::string> canonical = optionlines::CanonicalArgs(options);
            CRenderOptions written;
            const int nWritten = optionlines::Parse(written, canonical);
            Require(nWritten == CRenderOptions::PARSE_OK, args,
                    "its canonical line " + optionlines::JoinArgs(canonical) +
                        " is accepted: " + written.m_strError);
            Require(optionlines::Describe(written) == optionlines::Describe(options), args,
                    "its canonical line " + optionlines::JoinArgs(canonical) +
                        " gives the same options:\n" + optionlines::Describe(options) +
                        "against\n" + optionlines::Describe(written));
            break;
        }
        default:
            Require(false, args, "Parse returns one of its four results");
    }
    return 0;
}
