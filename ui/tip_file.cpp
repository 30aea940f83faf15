// The tip file (see tip_file.h).
#include "ui/tip_file.h"

#include "ui/shipped_tips.h"

#include "model/declare.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"

#include "platform/windows/control.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

namespace ui {

using namespace platform;

namespace {

// Ends an item when writing; when reading it also closes a control name, as ']' does, and any item
// then open is dropped.
constexpr char EndOfItem = '\xAB';
// Caps of control name, property and value: the reader stops appending at these lengths, and the
// writer cuts each clipped field to them.
constexpr std::size_t NameSize = 20, PropSize = 20, ValueSize = 60;

// A view over the file's record buffer and memos, so field writes land in the buffer that the next
// ADD or PUT sends.
TipRecord::View view(KeyedFile& file) { return TipRecord::View(file.buffer().record, file.buffer().memos); }

// True when the setting sorts before (control, prop): control first, then property, compared byte
// by byte with case kept. putTipSetting uses it to find the first setting not before the new one.
bool before(const TipSetting& a, std::string_view control, std::string_view prop)
{
    return std::tie(a.control, a.prop) < std::tie(control, prop);
}

// Writes only the three key fields; the other fields of the buffer are left as they are.
void setKeys(KeyedFile& file, const TipKeys& k)
{
    auto v = view(file);
    v.PROCEDURENAME() = k.procedure;
    v.CONTROLNAME() = k.control;
    v.CONTROLTYPE() = k.type;
}

// Trailing blanks are clipped, so keys read back compare equal to the typed ones.
TipKeys keysOf(KeyedFile& file)
{
    auto v = view(file);
    return {CLIP(v.PROCEDURENAME().str()), CLIP(v.CONTROLNAME().str()), CLIP(v.CONTROLTYPE().str())};
}

// Trailing blanks and case are ignored, so "Main " and "MAIN" are the same name.
bool sameName(const std::string& a, const std::string& b) { return UPPER(CLIP(a)) == UPPER(CLIP(b)); }

// Fills the buffer from the tip and stamps it today.
void fillRecord(KeyedFile& file, const Tip& tip)
{
    setKeys(file, tip.keys);
    auto v = view(file);
    v.LASTEDITDATE() = static_cast<long>(TODAY());
    v.READONLY() = 0;
    v.ARCHIVE() = 0;
    v.TIPSTYLE() = 0;
    v.HELPTIP() = tip.text;
    v.SETTINGS() = tip.settings;
    // Only the first two bytes of OTHER change and the rest of the memo is kept. A cleared buffer
    // gives an empty OTHER, which tipOther first pads to two bytes.
    v.OTHER() = tipOther(v.OTHER().str(), tip.width);
}

}  // namespace

FileDeclaration tipDeclaration()
{
    using namespace KeyFlag;
    FileDeclaration d = model::declareFile("oxTipa", TipRecord::LAYOUT());
    d.version(0).create();
    d.key("OXT:PROCEDURENAMEKEY", {"OXT:PROCEDURENAME", "OXT:CONTROLNAME"}, Dup | Nocase | Opt);
    d.key("OXT:CONTROLTYPEKEY", {"OXT:CONTROLTYPE"}, Dup | Nocase | Opt);
    d.key("OXT:CONTROLNAMEKEY", {"OXT:CONTROLNAME", "OXT:PROCEDURENAME"}, Dup | Nocase | Opt);
    return d;
}

KeyedFile& tipFile(const std::string& name)
{
    // Built once, on the first call, under that call's name; later calls can only rename it.
    static KeyedFile file(tipDeclaration(), name);
    // No rename happens while the file is open, so every current user keeps the same file. A blank
    // name or the same name changes nothing.
    if (!name.empty() && !file.isOpen() && file.NAME() != name) file.setName(name);
    return file;
}

FileDeclaration oldTipDeclaration()
{
    using namespace KeyFlag;
    FileDeclaration d = model::declareFile("oxTipaOld", OldTipRecord::LAYOUT());
    d.version(0);
    d.key("OXG:PROCEDURENAMEKEY", {"OXG:PROCEDURENAME", "OXG:CONTROLNAME"}, Dup | Nocase | Opt);
    d.key("OXG:CONTROLTYPEKEY", {"OXG:CONTROLTYPE"}, Dup | Nocase | Opt);
    d.key("OXG:CONTROLNAMEKEY", {"OXG:CONTROLNAME", "OXG:PROCEDURENAME"}, Dup | Nocase | Opt);
    return d;
}

namespace {

// The conversion's wait window: its text and a bar of the tips copied.
class UpgradeWait {
public:
    // Opens at once, so the window shows for the whole conversion. The destructor closes it on
    // every return of UpgradeTipFile.
    UpgradeWait()
        : w_(WINDOW("").at(0, 0, 200, 40).center().controls({
              STRING("Please wait... upgrading oxTipa Tip file...").at(8, 8, 184, 10),
              PROGRESS().at(8, 22, 184, 10).range(0, 100).name("?Progress"),
          }))
    {
        w_.OPEN();
    }
    ~UpgradeWait() { w_.CLOSE(); }
    void progress(long done, long total)
    {
        // Percent of tips copied, capped at 100. For example, 37 of 2,000 tips gives 37*100/2000 =
        // 1. A total of zero shows 0.
        const int percent = total > 0 ? static_cast<int>(std::min<long>(100, done * 100 / total)) : 0;
        // The bar is redrawn only when the whole percent changes, not for each tip.
        if (percent == shown_) return;
        shown_ = percent;
        w_.setProp(w_.FEQ("?Progress"), Prop::Progress, percent);
    }

private:
    Window w_;
    int shown_ = -1;
};

// Process-wide flag, set while UpgradeTipFile runs and read by waitForTipConversion.
bool& tipConverting()
{
    static bool converting = false;
    return converting;
}

// While a tip window converts the file (it holds it alone meanwhile),
// another waits for it to end.
void waitForTipConversion()
{
    if (!tipConverting()) return;
    // Without a runtime there is nothing to wait on, so the call returns at once.
    if (Runtime* rt = Runtime::current()) rt->waitUntil([] { return !tipConverting(); });
}

void upgradeFailed(const std::string& text)
{
    MESSAGE(text + "|The tip file was left as it was.", "oxTipa Tip", Icon::Exclamation);
}

}  // namespace

bool UpgradeTipFile(const std::string& name)
{
    // One conversion at a time: a second tip window waits for the first's
    // and then opens what it left.
    if (tipConverting()) {
        waitForTipConversion();
        return true;
    }
    // Set before any file is touched. The Finished guard clears it on every return, failures
    // included.
    tipConverting() = true;
    struct Finished {
        ~Finished() { tipConverting() = false; }
    } finished;
    // The given name is clipped; a blank one falls back to the tip file's current name.
    const std::string fileName = CLIP(name).empty() ? tipFile("").NAME() : CLIP(name);
    UpgradeWait wait;
    KeyedFile old(oldTipDeclaration(), fileName);
    // Exclusive, so no other station reads or writes the old file while it is copied and
    // converted.
    old.OPEN(AccessMode::Exclusive);
    // A file held by someone else gets its own message. Any other open error is reported with the
    // platform's error text.
    if (ERRORCODE() == err::AccessDenied || ERRORCODE() == err::FileLocked) {
        upgradeFailed("Unable to access Tip file : " + fileName + " because someone else is using it.");
        return false;
    }
    if (ERRORCODE() != 0) {
        upgradeFailed("Unable to access Tip file : " + fileName + " because " + ERROR());
        return false;
    }
    // The old file stays beside the new one, as it was.
    const std::filesystem::path dir = std::filesystem::path(fileName).parent_path();
    old.COPY((dir / "oxTemp$).)$(").string());
    // If the copy fails, the conversion stops before any new file exists.
    if (ERRORCODE() != 0) {
        upgradeFailed("Error Upgrading file : " + ERROR());
        return false;
    }
    // The new file is written whole beside the old one, then takes its name.
    const std::string temporary = fileName + ".upgrading";
    KeyedFile out(tipDeclaration(), temporary);
    out.REMOVE();   // what an interrupted conversion left
    out.CREATE();
    // Opened only when creation succeeded. Either failure removes the partial temporary file.
    if (ERRORCODE() == 0) out.OPEN(AccessMode::Exclusive);
    if (ERRORCODE() != 0) {
        upgradeFailed("Error Upgrading file : " + ERROR());
        out.REMOVE();
        return false;
    }
    out.STREAM();
    // The count feeds only the progress bar.
    const long total = old.RECORDS();
    long done = 0;
    auto from = OldTipRecord::View(old.buffer().record, old.buffer().memos);
    auto to = view(out);
    old.SET();
    // Reading stops at the first NEXT error. The end of the file shows as RecordNotAvailable.
    for (old.NEXT(); ERRORCODE() == 0; old.NEXT()) {
        YIELD();
        wait.progress(++done, total);
        // Clearing first keeps every field of the previous tip out of this one.
        out.CLEAR();
        to.PROCEDURENAME() = from.PROCEDURENAME().str();
        to.CONTROLNAME() = from.CONTROLNAME().str();
        to.CONTROLTYPE() = from.CONTROLTYPE().str();
        // The old fixed-width fields of 900 and 1,500 characters are padded with blanks; clipping
        // keeps that padding out of the memos.
        to.HELPTIP() = CLIP(from.HELPTIP().str());
        to.SETTINGS() = CLIP(from.SETTINGS().str());
        to.LASTEDITDATE() = static_cast<long>(TODAY());
        to.READONLY() = 0;
        to.ARCHIVE() = 0;
        to.TIPSTYLE() = 0;
        // An empty OTHER makes tipWidth return the default width.
        to.OTHER() = "";
        out.ADD();
        // A refused add keeps its error, which the check below reports.
        if (ERRORCODE() != 0) break;
    }
    // Anything but the end of the file means a refused add or a read error. Either one removes the
    // partial new file and leaves the old one in place.
    if (ERRORCODE() != err::RecordNotAvailable) {
        upgradeFailed("Error Upgrading file : " + ERROR());
        out.CLOSE();
        out.REMOVE();
        return false;
    }
    out.FLUSH();
    out.CLOSE();
    // The rename runs only after a clean close. A failed close or rename removes the temporary
    // file.
    if (ERRORCODE() == 0) out.RENAME(fileName);
    if (ERRORCODE() != 0) {
        upgradeFailed("Error Upgrading file : " + ERROR());
        out.REMOVE();
        return false;
    }
    old.CLOSE();
    // Clears the end-of-file error left by the loop, so the caller sees success.
    clearError();
    return true;
}

namespace {
// Count of live TipFileUse objects that opened or joined the shared tip file.
long& tipFileUsers()
{
    static long users = 0;
    return users;
}
}  // namespace

TipFileUse::TipFileUse(KeyedFile& file) : file_(file)
{
    waitForTipConversion();
    // Opens when no user is counted, and also when the file was closed while the count was
    // nonzero. The count then restarts from zero.
    if (tipFileUsers() == 0 || !file.isOpen()) {
        tipFileUsers() = 0;
        file.OPEN(AccessMode::Shared);
        // A failed conversion has already told the user. The constructor then returns uncounted,
        // so open() is false and the destructor closes nothing.
        if (ERRORCODE() == err::InvalidRecordDeclaration) {
            // A tip file of the old format: converted once, then opened.
            if (!UpgradeTipFile(file.NAME())) return;
            file.OPEN(AccessMode::Shared);
        }
        if (ERRORCODE() == err::FileNotFound) {
            // A new tip file starts with the tips the program ships.
            file.CREATE();
            // Opened only when creation succeeded, and the shipped tips go only into a file that
            // opened.
            if (ERRORCODE() == 0) file.OPEN(AccessMode::Shared);
            if (ERRORCODE() == 0 && !addShippedTips(file)) {
                // The file is there and usable; it lacks some of the tips.
                MESSAGE("Not every tip could be added to the new Tip file : " + CLIP(file.NAME()) + " (" + ERROR() +
                            ")",
                        "oxTipa Tip", Icon::Exclamation);
                // A partial add is not an open failure. The error is cleared so the check below
                // lets this user in.
                clearError();
            }
        }
        // A file that is already open counts as success. Any other error leaves this use
        // uncounted.
        if (ERRORCODE() != 0 && ERRORCODE() != err::FileAlreadyOpen) {
            MESSAGE("Unable to access Tip file : " + CLIP(file.NAME()) + " because " + ERROR(), "oxTipa Tip",
                    Icon::Exclamation);
            return;
        }
    }
    ++tipFileUsers();
    counted_ = true;
}

TipFileUse::~TipFileUse()
{
    if (!counted_) return;
    // The last counted user closes the file; a count below zero is reset to zero.
    if (--tipFileUsers() <= 0) {
        tipFileUsers() = 0;
        file_.CLOSE();
    }
}

// --- settings ---

TipSettings readTipSettings(std::string_view text)
{
    TipSettings out;
    std::string control, prop, value;
    bool inName = false, inValue = false;
    // Stores the item under the current control, then resets property and value. The control stays
    // for the group's next items.
    auto store = [&] {
        if (!CLIP(value).empty() && !CLIP(prop).empty())
            putTipSetting(out, CLIP(control), CLIP(prop), CLIP(value), "");
        prop.clear();
        value.clear();
        inValue = false;
    };
    // Characters past a field's cap are dropped, not carried into the next field.
    auto append = [](std::string& field, char c, std::size_t size) {
        if (field.size() < size) field += c;
    };
    // Trace of "[BOK]CALL;EXE x" plus the end byte: '[' stores nothing and starts a name, "BOK"
    // fills control, ']' closes the name without storing, "CALL" fills prop, ';' switches to the
    // value, "EXE x" fills value, and the end byte stores (BOK, CALL, EXE x).
    for (const char c : text) {
        if (c == '[') {
            store();
            control.clear();
            inName = true;
        } else if (c == ']' || c == EndOfItem) {
            if (!inName) store();
            inName = false;
            prop.clear();
            value.clear();
            inValue = false;
        } else if (c == ';' && !inName && !inValue) {
            inValue = true;
        } else if (inName) {
            append(control, c, NameSize);
        } else if (inValue) {
            append(value, c, ValueSize);
        } else {
            append(prop, c, PropSize);
        }
    }
    if (!inName) store();   // an item the text ends without its terminator
    return out;
}

std::string writeTipSettings(const TipSettings& settings)
{
    std::string out;
    const std::string* last = nullptr;
    for (const TipSetting& s : settings) {
        // A group header is written only when the control differs from the previous setting's.
        // Each control gets one group only if the list is in (control, property) order.
        if (!last || *last != s.control) out += "[" + CLIP(s.control).substr(0, NameSize) + "]";
        last = &s.control;
        // Every item is written with its terminator, even one with an empty value, which
        // readTipSettings then drops.
        out += CLIP(s.prop).substr(0, PropSize) + ";" + CLIP(s.setting).substr(0, ValueSize) + EndOfItem;
    }
    return out;
}

std::string tipSetting(const TipSettings& settings, std::string_view control, std::string_view prop)
{
    // The first exact, case-sensitive match of control and property wins.
    for (const TipSetting& s : settings)
        if (s.control == control && s.prop == prop) return s.setting;
    return {};
}

bool hasTipSetting(const TipSettings& settings, std::string_view control, std::string_view prop)
{
    return std::any_of(settings.begin(), settings.end(),
                       [&](const TipSetting& s) { return s.control == control && s.prop == prop; });
}

void putTipSetting(TipSettings& settings, const std::string& control, const std::string& prop,
                   const std::string& value, const std::string& text)
{
    // Lower bound in (control, property) order. An exact match there is replaced; otherwise the
    // setting is inserted at that place, which keeps the order.
    auto at = std::find_if(settings.begin(), settings.end(), [&](const TipSetting& s) { return !before(s, control, prop); });
    // The control text kept is cut to 80 characters.
    const std::string shown = text.substr(0, std::min<std::size_t>(text.size(), 80));
    if (at != settings.end() && at->control == control && at->prop == prop) {
        at->setting = value.substr(0, ValueSize);
        // A blank text keeps the control text recorded before.
        if (!text.empty()) at->text = shown;
        return;
    }
    settings.insert(at, {control.substr(0, NameSize), prop.substr(0, PropSize), value.substr(0, ValueSize), shown});
}

// --- tips ---

int tipWidth(std::string_view other)
{
    // Fewer than two bytes means no width was ever written.
    if (other.size() < 2) return TipDefaultWidth;
    const auto lo = static_cast<unsigned char>(other[0]), hi = static_cast<unsigned char>(other[1]);
    // Low byte first, read as signed 16-bit. Bytes 0x2C, 0x01 give 300, which is kept; bytes 0xFF,
    // 0xFF give -1, which falls back to the default, as 270 itself does.
    const int width = static_cast<std::int16_t>(lo | (hi << 8));
    return width > TipDefaultWidth && width < TipMaximumWidth ? width : TipDefaultWidth;
}

std::string tipOther(std::string other, int width)
{
    // Padded with blanks to two bytes so both width bytes have a place; any text after them is
    // kept.
    if (other.size() < 2) other.resize(2, ' ');
    other[0] = static_cast<char>(width & 0xFF);
    other[1] = static_cast<char>((width >> 8) & 0xFF);
    return other;
}

Tip findTip(KeyedFile& file, const TipKeys& keys)
{
    Tip tip;
    tip.keys = keys;
    auto take = [&] {
        auto v = view(file);
        tip.found = true;
        tip.stored = keysOf(file);
        tip.position = file.POSITION();
        tip.text = v.HELPTIP().str();
        tip.settings = v.SETTINGS().str();
        tip.width = tipWidth(v.OTHER().str());
    };
    // Each lookup clears the buffer first, so only the key fields it sets take part.
    file.CLEAR();
    setKeys(file, {keys.procedure, keys.control, ""});
    file.GET(file.KEY("OXT:PROCEDURENAMEKEY"));
    // A match counts only when a control name was asked for. A blank control name falls through to
    // the type lookup.
    if (ERRORCODE() == 0 && !CLIP(keys.control).empty()) {
        take();
        return tip;
    }
    file.CLEAR();
    setKeys(file, {"", keys.control, ""});
    file.GET(file.KEY("OXT:CONTROLNAMEKEY"));
    if (ERRORCODE() == 0 && !CLIP(keys.control).empty()) {
        take();
        // The tip shared by the control name is edited as what it is: saving
        // rewrites it for every window, not a copy for this one.
        tip.keys = tip.stored;
        return tip;
    }
    file.CLEAR();
    setKeys(file, {"", "", keys.type});
    file.GET(file.KEY("OXT:CONTROLTYPEKEY"));
    if (ERRORCODE() == 0 && !CLIP(keys.type).empty()) {
        // Only the record this GET returns is checked. If it belongs to a named control, no shared
        // type tip is taken.
        const TipKeys first = keysOf(file);
        if (first.procedure.empty() && first.control.empty()) {
            take();
            return tip;
        }
    }
    // Clears the last GET's error, so a tip that is not found is not reported as a failure.
    clearError();
    tip.text = NoHelpText;
    return tip;
}

TipSaved saveTip(KeyedFile& file, Tip& tip)
{
    // Blank text on a found tip deletes the record at its stored position. The tip then reads as
    // not found, with its text still blank.
    if (tip.found && CLIP(tip.text).empty()) {
        file.GET(tip.position);
        if (ERRORCODE() == 0) file.DELETE();
        if (ERRORCODE() != 0) return TipSaved::Failed;
        tip.found = false;
        tip.position.clear();
        return TipSaved::Deleted;
    }
    // A tip found under (Main, BOK) and now keyed (Other, BOK) is added as a new record, and the
    // (Main, BOK) record stays. A change of case only, such as (MAIN, bok), rewrites it.
    const bool rewrite = tip.found && sameName(tip.keys.procedure, tip.stored.procedure) &&
                         sameName(tip.keys.control, tip.stored.control);
    if (rewrite) {
        // Rereads the record by position, so PUT writes over that record.
        file.GET(tip.position);
        if (ERRORCODE() != 0) return TipSaved::Failed;
        fillRecord(file, tip);
        file.PUT();
    } else {
        file.CLEAR();
        fillRecord(file, tip);
        file.ADD();
    }
    if (ERRORCODE() != 0) return TipSaved::Failed;
    tip.found = true;
    // The stored keys and position come from the buffer just written, so a second save rewrites
    // this record.
    tip.stored = keysOf(file);
    tip.position = file.POSITION();
    return rewrite ? TipSaved::Changed : TipSaved::Added;
}

TipSaved saveTipSettings(KeyedFile& file, Tip& tip)
{
    if (!tip.found) return saveTip(file, tip);
    // The record is reread before only SETTINGS is replaced, so the other fields keep their stored
    // values rather than the tip's.
    file.GET(tip.position);
    if (ERRORCODE() != 0) return TipSaved::Failed;
    view(file).SETTINGS() = tip.settings;
    file.PUT();
    return ERRORCODE() == 0 ? TipSaved::Changed : TipSaved::Failed;
}

std::vector<TipKeys> allTips(KeyedFile& file)
{
    std::vector<TipKeys> out;
    file.SET();
    for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) out.push_back(keysOf(file));
    // Clears the end-of-file error that ends the loop.
    clearError();
    // Stable, so records whose control names match when case is ignored keep the order the file
    // gave them.
    std::stable_sort(out.begin(), out.end(),
                     [](const TipKeys& a, const TipKeys& b) { return UPPER(a.control) < UPPER(b.control); });
    return out;
}

}  // namespace ui
