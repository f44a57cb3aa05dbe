// Writes one of the hostile documents of tests/HostileHtml.h, or "Normal",
// a plain table, at about BYTES bytes: quorvel_genhostilehtml NAME BYTES.
// Without arguments, lists the names.
#include "tests/HostileHtml.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::puts("Normal");
        for (const THostileHtml& H : HostileHtml)
            std::puts(H.Name);
        return 0;
    }
    const std::string_view Name = argv[1];
    const std::size_t Bytes = std::strtoull(argv[2], nullptr, 10);
    std::string Html;
    if (Name == "Normal")
        Html = HostileHtmlForms::Repeated(
            "<table>", "<tr><td>eins</td><td><b>zwei</b></td><td>drei<br>vier</td></tr>\n", Bytes,
            "</table>");
    for (const THostileHtml& H : HostileHtml)
        if (Name == H.Name)
            Html = H.Make(Bytes);
    if (Html.empty()) {
        std::fprintf(stderr, "quorvel_genhostilehtml: no form '%s'\n", argv[1]);
        return 2;
    }
    std::fwrite(Html.data(), 1, Html.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
