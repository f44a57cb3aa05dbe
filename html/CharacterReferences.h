// The HTML standard's named character references, sorted by name: each
// name as it follows the "&", with its ";" where it has one (a few legacy
// names are also valid without), and the UTF-8 of what it stands for.
#pragma once

#include <cstddef>

struct TCharacterReference {
    const char* Name;
    const char* Text;
};

extern const TCharacterReference CharacterReferences[];
extern const std::size_t CharacterReferenceCount;
