/*
 * Turns an HTML document's bytes into UTF-8. HtmlInUtf8 looks for a byte order mark first, then
 * asks DeclaredEncoding for the name a meta tag gives, and hands anything but UTF-8 to Convert,
 * which runs iconv over the bytes.
 */
#include "HtmlDecoding.h"

#include "conversion/TextDecoding.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

bool StartsWith(std::string_view Text, std::string_view Prefix) {
    return Text.compare(0, Prefix.size(), Prefix) == 0;
}

// From an encoding iconv knows into UTF-8; false where it knows none of
// that name.
bool Convert(std::string_view Bytes, const std::string& Encoding, std::string& Out) {
    // Opened per call and closed at the end; for a name iconv does not know, false is returned
    // before Out is touched.
    const iconv_t Converter = ::iconv_open("UTF-8", Encoding.c_str());
    if (Converter == reinterpret_cast<iconv_t>(-1))
        return false;
    Out.clear();
    Out.reserve(Bytes.size() * 2);
    char Block[16384];
    char* In = const_cast<char*>(Bytes.data());
    std::size_t Left = Bytes.size();
    while (Left > 0) {
        char* To = Block;
        std::size_t Room = sizeof Block;
        // iconv advances In and To itself; E2BIG only means the 16 KiB block is full, so its text
        // is kept and the loop goes on.
        const std::size_t Done = ::iconv(Converter, &In, &Left, &To, &Room);
        Out.append(Block, static_cast<std::size_t>(To - Block));
        if (Done != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // A byte it cannot read, or a sequence cut off at the end.
        Out.append("\xEF\xBF\xBD");
        // Each failure costs one input byte and adds one U+FFFD, and conversion resumes at the
        // next byte.
        ++In;
        --Left;
    }
    ::iconv_close(Converter);
    return true;
}

} // namespace

std::string DeclaredEncoding(std::string_view Bytes) {
    // Only the first 1,024 bytes, lower-cased as ASCII, are searched.
    std::string Head(Bytes.substr(0, 1024));
    std::transform(Head.begin(), Head.end(), Head.begin(), [](char C) {
        return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
    });
    std::size_t At = Head.find("meta ");
    // The first "charset=" after the first "meta " counts, even one beyond that tag.
    if (At == std::string::npos || (At = Head.find("charset=", At)) == std::string::npos)
        return "";
    At += 8;
    if (At < Head.size() && (Head[At] == '"' || Head[At] == '\''))
        ++At;
    // The name runs to the first quote, ">" or "/" after its first byte: "text/html;
    // charset=utf-8"" gives utf-8, as does charset="utf-8" />. With no such byte in the head there
    // is no name.
    for (std::size_t End = At + 1; End < Head.size(); ++End) {
        const char C = Head[End];
        if (C != '"' && C != '\'' && C != '>' && C != '/')
            continue;
        std::string Name = Head.substr(At, End - At);
        // Text from a ":" on is dropped, unless the colon is the first byte.
        if (const std::size_t Colon = Name.find(':'); Colon != std::string::npos && Colon > 0)
            Name.resize(Colon);
        const auto Space = [](char S) { return S == ' ' || (S >= '\t' && S <= '\r'); };
        while (!Name.empty() && Space(Name.back()))
            Name.pop_back();
        Name.erase(0, std::min(Name.size(), static_cast<std::size_t>(
                                                std::find_if_not(Name.begin(), Name.end(), Space) -
                                                Name.begin())));
        // A name that is empty after trimming lets the search run on to the next stop byte.
        if (!Name.empty())
            return Name == "unicode" ? "utf-8" : Name;
    }
    return "";
}

// The returned view points into Bytes or into Decoded, so it is valid only while that one lives
// and Decoded is left unchanged.
std::string_view HtmlInUtf8(std::string_view Bytes, std::string& Decoded) {
    // UTF-32 marks are tested before UTF-16 because FF FE 00 00 also begins with the UTF-16LE
    // mark; where iconv cannot open UTF-32, that start goes on to the UTF-16LE branch.
    if (StartsWith(Bytes, std::string_view("\xFF\xFE\0\0", 4)) ||
        StartsWith(Bytes, std::string_view("\0\0\xFE\xFF", 4))) {
        if (Convert(Bytes.substr(4), Bytes[0] == '\xFF' ? "UTF-32LE" : "UTF-32BE", Decoded))
            return Decoded;
    }
    if (StartsWith(Bytes, "\xFF\xFE"))
        return Decoded = DecodeText(Bytes, TTextForm{teUtf16LE, 2});
    if (StartsWith(Bytes, "\xFE\xFF"))
        return Decoded = DecodeText(Bytes, TTextForm{teUtf16BE, 2});
    // A UTF-8 mark returns the bytes unchanged, the mark included.
    if (StartsWith(Bytes, "\xEF\xBB\xBF"))
        return Bytes;
    const std::string Encoding = DeclaredEncoding(Bytes);
    // No declared name, or a declared UTF-16 or UTF-32 without a mark, means UTF-8.
    if (Encoding.empty() || Encoding == "utf-8" || Encoding == "utf8" ||
        Encoding.rfind("utf-16", 0) == 0 || Encoding.rfind("utf-32", 0) == 0)
        return Bytes;
    if (Convert(Bytes, Encoding, Decoded))
        return Decoded;
    return Bytes;
}
