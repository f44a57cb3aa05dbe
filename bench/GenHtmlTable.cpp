// Writes a benchmark table in the HTML form in which LibreOffice Calc puts a
// range on the clipboard (see tests/fixtures/libreoffice-calc.html): ROWS
// rows (default 20,000) of 8 cells, some bold, some with a line break, some
// with LaTeX specials.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    long Rows = argc > 1 ? std::atol(argv[1]) : 20000;
    unsigned Seed = 12345;
    std::string Out = "<!DOCTYPE html>\n\n<html>\n<head>\n\t\n\t<meta http-equiv=\"content-type\" "
                      "content=\"text/html; charset=utf-8\"/>\n\t<title></title>\n\t<meta "
                      "name=\"generator\" content=\"LibreOffice 7.4.7.2 (Linux)\"/>\n\t<style "
                      "type=\"text/css\">\n\t\tbody,div,table,thead,tbody,tfoot,tr,th,td,p { "
                      "font-family:\"Liberation Sans\"; font-size:x-small }\n\t</style>\n\t\n"
                      "</head>\n\n<body>\n<table cellspacing=\"0\" border=\"0\">\n\t<colgroup "
                      "span=\"8\" width=\"89\"></colgroup>\n";
    for (long R = 0; R < Rows; ++R) {
        Out += "\t<tr>\n";
        for (int C = 0; C < 8; ++C) {
            Seed = Seed * 1103515245u + 12345u;
            const unsigned Kind = (Seed >> 16) % 10;
            const std::string Value = "v" + std::to_string(Seed % 1000);
            Out += "\t\t<td height=\"17\" align=\"left\">";
            Out += Kind == 0   ? "<b>" + Value + "</b>"
                   : Kind == 1 ? Value + "<br>zwei"
                   : Kind == 2 ? "A&amp;B " + Value
                   : Kind == 3 ? "x_1 " + Value + "%"
                               : Value;
            Out += "</td>\n";
        }
        Out += "\t</tr>\n";
        if (Out.size() > 1 << 20) {
            std::fwrite(Out.data(), 1, Out.size(), stdout);
            Out.clear();
        }
    }
    Out += "</table>\n</body>\n\n</html>\n";
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
