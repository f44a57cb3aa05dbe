// The floors that the filter's HTML reading is measured against, each on
// the same file: quorvel_htmlfloors read|tokenize|libxml2 FILE reads the
// file whole and then does nothing more, runs our tokenizer with a handler
// that does nothing, or runs libxml2's HTML parser with no handlers.
#include "html/HtmlTokenizer.h"

#include <libxml/HTMLparser.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

struct TNothing : THtmlHandler {
    std::size_t Tokens = 0;
    void StartTag(std::string_view, const std::vector<THtmlAttribute>&, bool) override { ++Tokens; }
    void EndTag(std::string_view) override { ++Tokens; }
    void Text(std::string_view) override { ++Tokens; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: quorvel_htmlfloors read|tokenize|libxml2 FILE\n", stderr);
        return 2;
    }
    const std::string_view Mode = argv[1];
    // In one read into a buffer of the file's size, as the filter maps it.
    std::string Html;
    if (std::FILE* In = std::fopen(argv[2], "rb")) {
        struct stat Info;
        if (::fstat(::fileno(In), &Info) == 0 && Info.st_size > 0) {
            Html.resize(static_cast<std::size_t>(Info.st_size));
            Html.resize(std::fread(Html.data(), 1, Html.size(), In));
        }
        std::fclose(In);
    }
    if (Mode == "read")
        return Html.empty() ? 1 : 0;
    if (Mode == "tokenize") {
        TNothing Nothing;
        TokenizeHtml(Html, Nothing);
        return Nothing.Tokens == 0 ? 1 : 0;
    }
    if (Mode == "libxml2") {
        htmlParserCtxtPtr Parser =
            htmlCreateMemoryParserCtxt(Html.data(), static_cast<int>(Html.size()));
        if (!Parser)
            return 1;
        *Parser->sax = htmlSAXHandler{};
        htmlCtxtUseOptions(Parser, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                       HTML_PARSE_IGNORE_ENC);
        htmlParseDocument(Parser);
        htmlFreeParserCtxt(Parser);
        return 0;
    }
    std::fprintf(stderr, "quorvel_htmlfloors: no mode '%s'\n", argv[1]);
    return 2;
}
