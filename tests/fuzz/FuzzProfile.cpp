// The profile-file layer on arbitrary file contents and names: reading never
// fails, and a write that succeeds reads back as written while every other
// line of the file stays as it was.
#include "FuzzCheck.h"
#include "platform/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& FilePath() {
    static const std::string Path = [] {
        char Template[] = "/tmp/quorvel-fuzz-XXXXXX";
        const char* Dir = mkdtemp(Template);
        Check(Dir != nullptr);
        return std::string(Dir) + "/Quorvel.ini";
    }();
    return Path;
}

// Lines without their CR LF or LF: an unterminated last line gains the
// file's line break when a key is added after it.
std::vector<std::string> LinesOf(const std::string& Text) {
    std::vector<std::string> Lines;
    std::size_t Begin = 0;
    for (;;) {
        const std::size_t End = Text.find('\n', Begin);
        Lines.push_back(Text.substr(Begin, End == std::string::npos ? End : End - Begin));
        while (!Lines.back().empty() && Lines.back().back() == '\r')
            Lines.back().pop_back();
        if (End == std::string::npos)
            return Lines;
        Begin = End + 1;
    }
}

bool IsSubsequence(const std::vector<std::string>& Small, const std::vector<std::string>& Big) {
    std::size_t J = 0;
    for (const std::string& Line : Big)
        if (J < Small.size() && Line == Small[J])
            ++J;
    return J == Small.size();
}

std::string Slurp(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

} // namespace

// The input is the file's contents, the section, the key and the value,
// separated by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    std::vector<std::string> Parts(1);
    for (std::size_t I = 0; I < Size; ++I) {
        if (Data[I] == 0 && Parts.size() < 4)
            Parts.emplace_back();
        else
            Parts.back() += static_cast<char>(Data[I]);
    }
    Parts.resize(4);
    const std::string &Old = Parts[0], &Section = Parts[1], &Key = Parts[2], &Value = Parts[3];
    const std::string& Path = FilePath();
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Old;

    const std::string Before = ReadProfileString(Section, Key, Path);
    Check(Before.size() <= MaxProfileValue);
    if (!WriteProfileString(Section, Key, Value, Path)) {
        Check(Slurp(Path) == Old); // a refused write changes nothing
        return 0;
    }
    Check(ReadProfileString(Section, Key, Path) == Value);
    const std::vector<std::string> OldLines = LinesOf(Old), NewLines = LinesOf(Slurp(Path));
    if (NewLines.size() == OldLines.size()) {
        std::size_t Changed = 0;
        for (std::size_t I = 0; I < OldLines.size(); ++I)
            Changed += OldLines[I] != NewLines[I];
        Check(Changed <= 1);
    } else {
        Check(NewLines.size() > OldLines.size() && NewLines.size() <= OldLines.size() + 3);
        std::vector<std::string> Kept = OldLines;
        if (!Kept.empty() && Kept.back().empty())
            Kept.pop_back();
        Check(IsSubsequence(Kept, NewLines));
    }
    return 0;
}
