// The form window frame: every window that edits one record of a data file.
//
// A form is a declaration (FormDeclaration: titles, procedure key and
// rights, files and their referential-integrity routines, insert mode,
// fields, validations, unique keys) plus its own procedure, which runs the
// frame on its caller's logical thread:
//
//   void UpdateCostCentre() { runForm(costCentreForm()); }
//
// The caller sets GLO:Request (1 insert, 2 change, 3 delete) and primes the
// file's record buffer (the record to change or delete, read under WATCH; a
// cleared buffer for an insert); on return GLO:Response is 1 completed or
// 2 cancelled, and after a completed insert or change the buffer holds the
// saved record. A delete is served without opening the window.
//
// Guarantees:
//  1. An auto-numbered insert adds its record, with the next code, when the
//     form opens; every way of closing other than a completed OK removes
//     that record again. Nothing is removed that the form did not add.
//  2. An unchanged record (memos included) is not written and still answers
//     completed.
//  3. A duplicate key on insert names the first duplicated key of the
//     form's list; a duplicate that no listed key explains, like any other
//     failed insert, shows the insert error (warning 14).
//  4. Rights: bit 0 opens the form, bit 1 (Ok) lets OK save.
//  5. A change refused because another station changed the record shows
//     the stored record, with the form's rules applied again from it
//     (recordState), and the next OK saves what is shown. A record another
//     station removed is told as removed and never written: the form keeps
//     what was typed, to be seen, and refuses OK until it is cancelled.
//  6. While its window is open, the form says whether it holds a change
//     not saved (ui/unsaved_changes.h): its record or memos differ from
//     those it opened with, or an entry holds text not yet taken in; not
//     once it is saved or the user chose to throw the change away.
#pragma once

#include "platform/windows/control.h"
#include "ui/access.h"
#include "ui/window_dressing.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class KeyedFile;
class Window;
}  // namespace platform

namespace ui {

struct FormField {
    std::string prompt;     // "&Description:"
    std::string field;      // "COS:CC_DESC"
    std::string picture;    // "@s25"
    bool hidden = false, disabled = false, readOnly = false;
    std::string tab;        // the sheet's tab; empty: the tab of the field before ("General" first)
    bool memo = false;      // field names a memo: a text box of several lines
    std::string unit;       // a text after the entry ("%"), named "?<field>:Unit"
    bool besideLast = false;  // on the line of the field before, right of its entry, without a prompt
    // The control shown in place of the entry (a drop list), named "?<field>".
    std::function<platform::ControlSpec()> control;
    // The file the field belongs to; none: the form's primary file.
    platform::KeyedFile& (*file)() = nullptr;
    int entryWidth = 0;     // dialog units; 0: to the form's right edge
};

// A unique key tested after a duplicate-key error, with the name shown.
struct FormKey {
    std::string key;
    std::string shownName;
};

class FormFrame;

struct FormDeclaration {
    std::string procedureName;
    std::string windowTitle;                  // of the window structure
    std::string insertTitle, changeTitle;
    int width = 200, height = 90;             // dialog units
    bool mdi = false;                         // an MDI child that can be enlarged
    int promptWidth = 60;
    // The texts of the OK and Cancel buttons.
    std::string okText = "&Ok", cancelText = "&Cancel";
    Secured secured;                          // none: not secured; else ui::securedAs(procedureName)
    platform::KeyedFile& (*primary)() = nullptr;
    std::vector<platform::KeyedFile& (*)()> otherFiles;
    void (*saveLinks)() = nullptr;
    int (*update)(std::uint8_t formFlag) = nullptr;   // 0 saved, 1 failed, 2 changed elsewhere
    // 0 removed; 2 refused or failed, the routine has told the user (no
    // retry is offered); anything else failed (the user may retry).
    int (*remove)() = nullptr;
    // A removal that succeeded still answers cancelled: the record stays in
    // the file, marked, and the browse only reads its page again.
    bool removalAnswersCancelled = false;
    // The insert's own add at completion, in place of the frame's ADD: true
    // when the record was added (the form completes); false keeps the form
    // open, the routine having told the user.
    std::function<bool(FormFrame&)> insert;
    // Auto-numbered insert: the code key and the code field; empty: the
    // record is added on OK.
    std::string codeKey, codeField;
    std::vector<FormField> fields;
    int firstField = 0;                       // index into fields focused on opening
    std::vector<FormKey> uniqueKeys;
    std::vector<TipEntry> tips;
    // The form's own snapshots, taken when it opens (before the save links).
    std::function<void(FormFrame&)> onOpen;
    // Called once the window is open, before its first event.
    std::function<void(FormFrame&)> afterWindowOpened;
    // The rules the form takes from its stored record (controls enabled or
    // locked, texts looked up from its codes, figures): applied once the
    // window is open (after afterWindowOpened) and again after every
    // re-read of the record, so that the form keeps the rules of the record
    // it shows. `reread` tells the second case, where the form also tells
    // what another station did to the record. false: the record can no
    // longer be saved (the form has told why).
    std::function<bool(FormFrame&, bool reread)> recordState;
    // A field's validation, run when it is accepted (also in the accept-all
    // pass): select a control to stop the pass.
    std::function<void(FormFrame&, int fieldIndex)> onFieldAccepted;
    // OK work before the frame's own OK step; false stops the OK.
    std::function<bool(FormFrame&)> beforeOk;
    std::function<void(FormFrame&)> afterOk;
    // The form's own controls, placed on the tab after the declared fields
    // (called once, before the window opens).
    std::function<std::vector<platform::ControlSpec>()> controls;
    // Every event the frame did not consume, after the frame's own handling:
    // how a form serves its own controls.
    std::function<void(FormFrame&, int event, int field)> onEvent;
    // A delete needs the Ok right as well as Access.
    bool deleteNeedsOkRight = false;
    // A change saved without any difference answers 1 only while no
    // follow-up request is pending (GLO_FollowUp 0), else 2.
    bool unchangedAnswersFollowUp = false;
};

// A record field of the calling thread's buffer as a control's variable
// (numbers in their plain form). The buffer is taken when this is called:
// input applied from another thread still reaches the form's buffer.
platform::Use bufferField(platform::KeyedFile& file, const std::string& label);

// Runs a form to its end and sets GLO:Response.
void runForm(const FormDeclaration& declaration);

class FormFrame {
public:
    virtual ~FormFrame() = default;
    virtual platform::Window& window() = 0;
    // The control number of a declared field.
    virtual int control(int fieldIndex) const = 0;
    virtual int request() const = 0;          // StartRequest
    virtual int response() const = 0;         // 1 once the form has completed
};

// Tab out of the last field the user can reach on a page of the form's
// sheet ("?CurrentTab") shows the next page, the keyboard on its first
// field, whether the field was changed or not. A form calls this from
// its accepted handling for such a field, marked touched when it gains
// the keyboard so that leaving it unchanged is accepted too; nothing
// happens for a key other than Tab, in OK's pass or on the last page.
void tabToNextPage(FormFrame& form, int fieldIndex);

}  // namespace ui
