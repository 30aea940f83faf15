// The message table and the boxes that show it (see messages.h).
#include "upgrade/messages.h"

#include "platform/system/command.h"
#include "platform/system/ini.h"
#include "platform/windows/message_box.h"

#include <array>

namespace upgrade {

namespace {

// There are no keys M9 and M11.
constexpr std::array<MessageRow, 19> kMessages{{
    {Message::M1, "M1", "Messages", "QV7: Possible file change without changing File Version number. File involved : "},
    {Message::M2, "M2", "Message", "QV7: Unable to Open UPG file : cause "},
    {Message::M3, "M3", "Message", "QV7: Unable to upgrade file which doesn't have a prefix :"},
    {Message::M4, "M4", "Message", "QV7: Unable to upgrade file - Not \"Using\" file "},
    {Message::M5, "M5", "Message", "QV7: Unable to upgrade file - no file name avaliable"},
    {Message::M6Creating, "M6", "Message", "QV7: Unable to upgrade file - Error creating destination file : "},
    {Message::M6Opening, "M6", "Message", "QV7: Unable to upgrade file - Error opening destination file : "},
    {Message::M7, "M7", "Message", "QV7: Unable to upgrade file - Error reading source file "},
    {Message::M8, "M8", "Message", "QV7: Error Writing destination file "},
    {Message::M10, "M10", "Message", "QV7: Warning - Driver not located - GPF likely"},
    {Message::M12, "M12", "Messages", "Please wait - Upgrading file"},
    {Message::M13, "M13", "Message", "QV7: MEM file missing"},
    {Message::M14Storing, "M14", "Messages", "QV7: Internal File Format Too Large for QV7. File :"},
    {Message::M14DriftCheck, "M14", "Messages", "QV7: Warning - Internal File Format Too Large. File :"},
    {Message::M14Upgrade, "M14", "Messages", "QV7: Internal File Format Too Large. File :"},
    {Message::M15, "M15", "Message", "QV7: Unable to upgrade. Access to the existing file has been denied."},
    {Message::M16, "M16", "Messages", "Please wait - Copying file"},
    {Message::M17, "M17", "Messages", "Please wait - Building Keys"},
    {Message::M18, "M18", "Messages", "Please wait - Refreshing file"},
}};

}  // namespace

// Searches the table in order; every Message value has its own row, while keys M6 and M14 appear
// in more than one. A value without a row would get the first row, M1's.
const MessageRow& messageRow(Message m)
{
    for (const MessageRow& row : kMessages)
        if (row.message == m) return row;
    return kMessages.front();
}

// GETINI answers the default text when the key is absent from the row's section; an empty iniName
// reads WinIni.
std::string messageText(Message m, std::string_view iniName)
{
    const MessageRow& row = messageRow(m);
    return platform::GETINI(row.section, row.key, row.text, iniName.empty() ? platform::WinIni : iniName);
}

// No switch is tested here: every call shows the box.
void stopBox(std::string text) { platform::STOP(std::move(text)); }

// When the switch is off nothing is shown and the text is dropped.
void trace(std::string_view switchText, std::string text)
{
    if (platform::COMMAND(switchText)) platform::STOP(std::move(text));
}

}  // namespace upgrade
