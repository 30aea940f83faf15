// The tip file: one record per help tip, keyed by procedure name, control
// name and control type, with the tip's text, the settings of the controls
// its text makes and the tip window's width. It lies in the data directory
// ("TARVEL.oxt") and is shared by every station.
//
// Record (prefix OXT, 127 bytes): PROCEDURENAME 50 at 0, CONTROLNAME 50 at
// 50, CONTROLTYPE 20 at 100, LASTEDITDATE long at 120, READONLY, ARCHIVE and
// TIPSTYLE bytes at 124..126; memos HELPTIP (10,000), SETTINGS (10,000) and
// OTHER (1,000: its first two bytes the width in points, signed, low byte
// first). Keys, all with duplicates, case ignored, all-blank left out:
// OXT:PROCEDURENAMEKEY (procedure, control), OXT:CONTROLTYPEKEY (type),
// OXT:CONTROLNAMEKEY (control, procedure).
//
// Settings text: groups "[" control "]" of items property ";" value and the
// end byte 0xAB, in order of (control, property). Reading never runs past a
// field (20, 20 and 60 characters; the rest is dropped) and every item ends
// at its terminator, whatever its property; an item with a blank value is
// not kept; a repeated (control, property) replaces the earlier value.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

#define TARVEL_TIP_FIELDS(F)                                                              \
    F(STRING, PROCEDURENAME, 50)                                                          \
    F(STRING, CONTROLNAME, 50)                                                            \
    F(STRING, CONTROLTYPE, 20)                                                            \
    F(LONG, LASTEDITDATE)                                                                 \
    F(BYTE, READONLY)                                                                     \
    F(BYTE, ARCHIVE)                                                                      \
    F(BYTE, TIPSTYLE)                                                                     \
    F(MEMO, HELPTIP, 10000)                                                               \
    F(MEMO, SETTINGS, 10000)                                                              \
    F(MEMO, OTHER, 1000)
TARVEL_RECORD(TipRecord, "OXT", TARVEL_TIP_FIELDS)

platform::FileDeclaration tipDeclaration();
// The process-wide tip file under `name` (relative names: the current,
// data, directory). The name changes only while the file is closed; a
// blank name keeps the one it has.
platform::KeyedFile& tipFile(const std::string& name);

// The tip file of the old format (prefix OXG, 2,520 bytes, no memos): the
// keys as above, the text in 900 and the settings in 1,500 characters, and
// the same three keys. Only the conversion reads it.
#define TARVEL_OLD_TIP_FIELDS(F)                                                          \
    F(STRING, PROCEDURENAME, 50)                                                          \
    F(STRING, CONTROLNAME, 50)                                                            \
    F(STRING, CONTROLTYPE, 20)                                                            \
    F(STRING, HELPTIP, 900)                                                               \
    F(STRING, SETTINGS, 1500)
TARVEL_RECORD(OldTipRecord, "OXG", TARVEL_OLD_TIP_FIELDS)

platform::FileDeclaration oldTipDeclaration();

// Converts the tip file `name` (blank: the tip file's own name) from the
// old format: every tip keeps its keys, text and settings and is dated
// today, with the default width. A wait window with a bar shows the
// progress. The new file is written whole under a temporary name beside
// the old one and takes its name only when every tip is in it; the old
// file is kept as "oxTemp$).)$(" beside it. On any failure (the file in
// use, unreadable, a tip refused) the user is told why, the old file is
// left as it was and the answer is false.
bool UpgradeTipFile(const std::string& name);

// One user of the tip file: the first opens it (shared, read and write;
// created when missing, with the shipped tips, ui/shipped_tips.h; an
// old-format file converted first), the last
// closes it. A file that cannot be opened is reported ("Unable to access
// Tip file : ...") and open() is false.
class TipFileUse {
public:
    explicit TipFileUse(platform::KeyedFile& file);
    ~TipFileUse();
    TipFileUse(const TipFileUse&) = delete;
    TipFileUse& operator=(const TipFileUse&) = delete;
    bool open() const { return counted_; }

private:
    platform::KeyedFile& file_;
    bool counted_ = false;
};

inline constexpr const char* NoHelpText = "No Help for This Topic";
// The tip window's width in points: 169 units of 1.6 points, and the
// widest a stored width may be (500 units).
inline constexpr int TipDefaultWidth = 270;
inline constexpr int TipMaximumWidth = 800;

// --- settings ---

struct TipSetting {
    std::string control;   // "S  1", "BOK", "HTTP1", "LNK2"
    std::string prop;      // "TOOLTIP", "CALL", "FONT", "LINKTIPPROC", "LINKTIPCTL"
    std::string setting;
    std::string text;      // the control's text when the setting was attached (not stored)
};
using TipSettings = std::vector<TipSetting>;   // ordered by (control, property), case as written

TipSettings readTipSettings(std::string_view text);
std::string writeTipSettings(const TipSettings& settings);
// The value of a setting, "" when there is none.
std::string tipSetting(const TipSettings& settings, std::string_view control, std::string_view prop);
bool hasTipSetting(const TipSettings& settings, std::string_view control, std::string_view prop);
// Replaces or adds (in order) the setting; `text` is the control's text.
void putTipSetting(TipSettings& settings, const std::string& control, const std::string& prop,
                   const std::string& value, const std::string& text);

// --- tips ---

struct TipKeys {
    std::string procedure, control, type;
};

struct Tip {
    TipKeys keys;            // what saving stores the tip under
    std::string text;        // the tip text, or the no-help text
    std::string settings;    // the settings text
    int width = TipDefaultWidth;
    bool found = false;      // a record was found: saving changes, else inserts
    TipKeys stored;          // the keys of the record found
    std::string position;    // its file position
};

// The width kept in OTHER: the stored one when it lies strictly between
// 270 and 800 points, else 270.
int tipWidth(std::string_view other);
std::string tipOther(std::string other, int width);

// Looks up the tip of the keys: this control in this procedure, else any
// control of this name (the keys become the shared tip's, so saving
// rewrites it), else the type's shared tip (found only when the first
// record of the type has both names blank; the keys stay the requested
// ones, so saving stores a tip of the control). Not found: the no-help
// text, empty settings and the default width. The file is open.
Tip findTip(platform::KeyedFile& file, const TipKeys& keys);

enum class TipSaved { Added, Changed, Deleted, Failed };
// Saves an edited tip: a blank text deletes a found tip; a tip not found is
// added; a found tip whose procedure or control name changed is added as a
// new record (the old one stays), else rewritten. `tip` follows the save
// (found, stored keys, position). The caller checks the keys first.
TipSaved saveTip(platform::KeyedFile& file, Tip& tip);
// Rewrites only the settings text of the saved tip (adds the tip when it
// is not stored yet).
TipSaved saveTipSettings(platform::KeyedFile& file, Tip& tip);

// Every tip's keys, by control name (the link targets a tip link chooses from).
std::vector<TipKeys> allTips(platform::KeyedFile& file);

}  // namespace ui
