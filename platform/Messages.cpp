#include "Messages.h"

std::string CannotWriteMessage(const std::string& Path) {
    return "nach " + Path + " kann nicht geschrieben werden";
}

std::string LockBusyMessage(const std::string& Path, const std::string& LockPath) {
    return CannotWriteMessage(Path) + ", solange ein anderes Programm die Sperre " + LockPath +
           " hält";
}

std::string CannotReadMessage(const std::string& Path, TProfileProblem Problem) {
    std::string Why;
    switch (Problem) {
    case ppNotRegular:
        Why = ", da es keine gewöhnliche Datei ist";
        break;
    case ppTooLarge:
        Why = ", da es größer als " + std::to_string(MaxProfileFile >> 20) + " MB ist";
        break;
    case ppNone:
    case ppCannotOpen:
    case ppCannotRead:
        break;
    }
    return "aus " + Path + " kann nicht gelesen werden" + Why + "; es gelten die Voreinstellungen";
}
