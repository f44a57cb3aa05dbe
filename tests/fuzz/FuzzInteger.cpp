// The integer reading of settings values against a plain reference of its
// grammar, built on the C library's conversions.
#include "FuzzCheck.h"
#include "platform/IniFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Accepts leading blanks, then either "$" or "0x"/"0X" with one to eight hex digits after leading
// zeros, read as 32 bits so "$FFFFFFFF" gives -1, or an optional sign and decimal digits within
// the 32-bit range.
bool ReferenceRead(std::string Text, int& Value) {
    // The "0x" prefix counts only at the very start, before blanks are skipped, so " 0x1" fails on
    // its "x".
    if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X'))
        Text = "$" + Text.substr(2);
    const std::size_t Start = Text.find_first_not_of(' ');
    if (Start == std::string::npos)
        return false;
    std::string Body = Text.substr(Start);
    if (Body[0] == '$') {
        std::string Digits = Body.substr(1);
        if (Digits.empty() ||
            Digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        // Leading zeros go but one digit stays, so "0000" becomes "0" and the length limit counts
        // only significant digits.
        Digits.erase(0, std::min(Digits.find_first_not_of('0'), Digits.size() - 1));
        if (Digits.size() > 8)
            return false;
        Value =
            static_cast<int>(static_cast<std::int32_t>(std::strtoul(Digits.c_str(), nullptr, 16)));
        return true;
    }
    const bool Negative = Body[0] == '-';
    if (Body[0] == '-' || Body[0] == '+')
        Body.erase(0, 1);
    if (Body.empty() || Body.find_first_not_of("0123456789") != std::string::npos)
        return false;
    Body.erase(0, std::min(Body.find_first_not_of('0'), Body.size() - 1));
    // Eleven digits always overflow; ten still may, which the range check catches: "2147483648"
    // fails, "-2147483648" passes.
    if (Body.size() > 10)
        return false;
    const long long Magnitude = std::strtoll(Body.c_str(), nullptr, 10);
    const long long Signed = Negative ? -Magnitude : Magnitude;
    if (Signed < INT32_MIN || Signed > INT32_MAX)
        return false;
    Value = static_cast<int>(Signed);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    int Got = 0, Expected = 0;
    const bool Accepted = TryStrToInt(Text, Got);
    const bool ReferenceAccepted = ReferenceRead(Text, Expected);
    // The values are compared only when both readers accept.
    Check(Accepted == ReferenceAccepted && (!Accepted || Got == Expected));
    return 0;
}
