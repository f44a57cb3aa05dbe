/*
 * Builds the messages shown to the user from German source texts passed through Tr, with
 * FormatText filling %1 and %2 from the given paths.
 */
#include "Messages.h"

#include "Translate.h"

std::string CannotWriteMessage(const std::string& Path) {
    return FormatText(Tr("nach %1 kann nicht geschrieben werden"), {Path});
}

std::string LockBusyMessage(const std::string& Path, const std::string& LockPath) {
    return FormatText(Tr("nach %1 kann nicht geschrieben werden, solange ein anderes Programm "
                         "die Sperre %2 hält"),
                      {Path, LockPath});
}

std::string CannotReadMessage(const std::string& Path, TProfileProblem Problem) {
    // Only ppNotRegular and ppTooLarge get a reason of their own; the other cases, ppNone
    // included, fall through to the plain message.
    switch (Problem) {
    case ppNotRegular:
        return FormatText(Tr("aus %1 kann nicht gelesen werden, da es keine gewöhnliche Datei "
                             "ist; es gelten die Voreinstellungen"),
                          {Path});
    case ppTooLarge:
        return FormatText(Tr("aus %1 kann nicht gelesen werden, da es größer als %2 MB ist; es "
                             "gelten die Voreinstellungen"),
                          {Path, std::to_string(MaxProfileFile >> 20)});
    case ppNone:
    case ppCannotOpen:
    case ppCannotRead:
        break;
    }
    return FormatText(Tr("aus %1 kann nicht gelesen werden; es gelten die Voreinstellungen"),
                      {Path});
}

std::string RetrySaveCaption() {
    return Tr("Erneut versuchen");
}

std::string CloseUnsavedCaption() {
    return Tr("Ohne Speichern schließen");
}

std::string NoDisplayMessage() {
    // The no-display guard prints this on stderr before the program ends with status 1.
    return Tr("quorvel braucht eine grafische Sitzung (X11 oder Wayland); quorvel-convert "
              "wandelt auch ohne eine um");
}
