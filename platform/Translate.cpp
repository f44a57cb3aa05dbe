/*
 * Keeps the translator that Tr consults, passing texts through unchanged while none is set, and
 * expands numbered placeholders in texts.
 */
#include "Translate.h"

namespace {

TTranslator CurrentTranslator = nullptr;

} // namespace

std::string Tr(const char* Text) {
    return CurrentTranslator ? CurrentTranslator(Text) : std::string(Text);
}

void SetTranslator(TTranslator Translator) {
    CurrentTranslator = Translator;
}

std::string FormatText(std::string_view Text, std::initializer_list<std::string_view> Args) {
    std::string Result;
    Result.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        // With Args {"x"}, "%1 of %2" gives "x of %2": 2 exceeds the one argument, so its % is
        // copied and the 2 follows as a plain character.
        const std::size_t Number =
            I + 1 < Text.size() && Text[I] == '%' && Text[I + 1] >= '1' && Text[I + 1] <= '9'
                ? static_cast<std::size_t>(Text[I + 1] - '0')
                : 0;
        if (Number == 0 || Number > Args.size()) {
            Result += Text[I];
            continue;
        }
        Result += *(Args.begin() + (Number - 1));
        ++I;
    }
    return Result;
}
