// Event names for messages and test failures.
#include "platform/windows/event.h"

#include <array>
#include <cstdio>
#include <utility>

namespace platform {

namespace {
// Linear table of known events; the entry for 0 names the empty event.
constexpr std::array<std::pair<int, const char*>, 37> kEventNames{{
    {Event::Accepted, "Accepted"}, {Event::NewSelection, "NewSelection"},
    {Event::ScrollUp, "ScrollUp"}, {Event::ScrollDown, "ScrollDown"},
    {Event::PageUp, "PageUp"}, {Event::PageDown, "PageDown"},
    {Event::ScrollTop, "ScrollTop"}, {Event::ScrollBottom, "ScrollBottom"},
    {Event::MouseDown, "MouseDown"}, {Event::MouseUp, "MouseUp"},
    {Event::MouseIn, "MouseIn"}, {Event::MouseOut, "MouseOut"},
    {Event::MouseMove, "MouseMove"}, {Event::AlertKey, "AlertKey"},
    {Event::PreAlertKey, "PreAlertKey"}, {Event::ScrollDrag, "ScrollDrag"},
    {Event::TabChanging, "TabChanging"}, {Event::Rejected, "Rejected"},
    {Event::Selected, "Selected"}, {Event::CloseWindow, "CloseWindow"},
    {Event::CloseDown, "CloseDown"}, {Event::OpenWindow, "OpenWindow"},
    {Event::LoseFocus, "LoseFocus"}, {Event::GainFocus, "GainFocus"},
    {Event::Timer, "Timer"}, {Event::ContextHelp, "ContextHelp"},
    {Event::Completed, "Completed"}, {Event::Moved, "Moved"}, {Event::Sized, "Sized"},
    {Event::Restored, "Restored"}, {Event::Maximized, "Maximized"},
    {Event::Iconized, "Iconized"}, {Event::BuildFile, "BuildFile"},
    {Event::BuildKey, "BuildKey"}, {Event::BuildDone, "BuildDone"},
    {Event::User, "User"}, {0, "none"},
}};
}  // namespace

// Unlisted numbers come back as hexadecimal, for example 0x401 as "0x401", so a program's own
// posted events still read clearly in messages.
std::string eventName(int event)
{
    for (auto& [e, n] : kEventNames)
        if (e == event) return n;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", event);
    return buf;
}

}  // namespace platform
