// The general failure that a handler raises, whose message the application's
// error report shows, and small text helpers.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

// Equal but for the letter case of ASCII letters.
inline bool SameText(std::string_view A, std::string_view B) {
    const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (Lower(A[I]) != Lower(B[I]))
            return false;
    return true;
}

class Exception : public std::exception {
public:
    explicit Exception(std::string Message) : Text(std::move(Message)) {}
    const std::string& Message() const { return Text; }
    const char* what() const noexcept override { return Text.c_str(); }

private:
    std::string Text;
};
