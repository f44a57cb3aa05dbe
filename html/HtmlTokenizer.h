// The HTML standard's tokenization, as much of it as reading a table needs:
// start and end tags with their attributes, text with its character
// references decoded, comments, DOCTYPEs and bogus comments skipped, and
// the raw text of <script>, <style>, <title>, <textarea> and their kind up
// to their own end tag. Names come lower-cased; the input is UTF-8 already
// (invalid sequences replaced), so every byte is looked at once and the
// cost is linear in the input whatever it holds. Tree construction is the
// handler's: the tokenizer keeps no state beyond the tag it reads.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Both views are valid until the next tag: into the input where it holds
// them as they are, otherwise into the tokenizer's own buffer. Their data
// is never null, even where they are empty.
struct THtmlAttribute {
    std::string_view Name;
    std::string_view Value;
};

class THtmlHandler {
public:
    virtual ~THtmlHandler() = default;
    // Attributes in document order, each name once, as it first came.
    virtual void StartTag(std::string_view Name, const std::vector<THtmlAttribute>& Attributes,
                          bool SelfClosing) = 0;
    virtual void EndTag(std::string_view Name) = 0;
    // Text may come in several pieces; a NUL in text is dropped.
    virtual void Text(std::string_view Text) = 0;
};

// Told now and then, between tokens, that the input before Before will not
// be read again and that nothing handed on refers to it any more.
using TPassedInput = std::function<void(const char* Before)>;

void TokenizeHtml(std::string_view Html, THtmlHandler& Handler,
                  const TPassedInput* Passed = nullptr);

// Appends the UTF-8 of a character reference's code point as the standard
// maps it: NUL, surrogates and values past U+10FFFF to U+FFFD, the C1
// controls to their windows-1252 characters.
void AppendNumericReference(char32_t CodePoint, std::string& Out);

// Bytes as UTF-8, each byte that begins no valid sequence replaced by
// U+FFFD, as Qt reads the clipboard's HTML for the window; false where
// Bytes were valid already and Out is left alone.
bool ReplaceInvalidUtf8(std::string_view Bytes, std::string& Out);
