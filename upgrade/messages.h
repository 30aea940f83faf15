// The upgrade library's messages, its stop boxes and its trace boxes.
//
// Every message has a key, an INI section and a default text. A key present
// in the library's INI file (UpgradeIniName; WIN.INI while that is empty)
// replaces the default. Two keys have more than one default text, one per
// place that shows them (M6 when creating or opening, M14 when storing, in
// the drift check or in the upgrade); they share the key.
//
// A trace box is a stop box shown only while its command-line switch is on
// (a word of the command line begins with the switch, any case).
#pragma once

#include <string>
#include <string_view>

namespace upgrade {

enum class Message {
    M1, M2, M3, M4, M5,
    M6Creating, M6Opening,
    M7, M8, M10, M12, M13,
    M14Storing, M14DriftCheck, M14Upgrade,
    M15, M16, M17, M18,
};

struct MessageRow {
    Message message;
    const char* key;       // "M1" .. "M18"
    const char* section;   // "Message" or "Messages"
    const char* text;      // the default text
};

const MessageRow& messageRow(Message m);

// The message's text: the INI's replacement, else the default.
std::string messageText(Message m, std::string_view iniName);

// The runtime's stop box (Abort ends the program, Ignore returns).
void stopBox(std::string text);

// A stop box shown only while the switch is on.
void trace(std::string_view switchText, std::string text);

}  // namespace upgrade
