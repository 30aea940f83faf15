// The form window frame (see form_frame.h).
#include "ui/form_frame.h"

#include "data/file_use.h"
#include "data/referential_integrity.h"
#include "data/warning_catalogue.h"
#include "data/warnings.h"
#include "model/bind_fields.h"
#include "model/globals.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/record_codec.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/access.h"
#include "ui/frame_events.h"
#include "ui/unsaved_changes.h"

#include <memory>

namespace ui {

using namespace platform;

namespace {

// These are the request codes the caller leaves in GLO_Request. localResponse_ uses 1 for
// completed and 2 for cancelled.
constexpr int Insert = 1, Change = 2, Delete = 3;
// autoNumber tries this many failed adds in a row before asking with warning 25. A Retry answer
// starts the count again.
constexpr int AutoNumberAttempts = 3;

// Text typed into a field and not yet taken into its variable. A field the
// form only marked touched, to be accepted as it is left, still shows what
// its variable holds and holds no change; nor does a list, which takes a
// row as it is picked.
bool typedNotTaken(const Window& w, const Control& c)
{
    if (!c.changed) return false;
    switch (c.type()) {
    case ControlType::Entry: case ControlType::Spin: case ControlType::Text: case ControlType::String:
    case ControlType::Combo:
        // A changed control with no Use has nothing to compare against, so its mark alone counts
        // as typed text.
        return !c.d.use || c.screen != w.formatted(c);
    default: return false;
    }
}

// The getter reads the field's bytes at its offset in the buffer's record: text as text, numbers
// through numberToText. The setter writes back through writeText, or textToNumber and writeNumber.
// Typed values are checked with fieldRefuses.
Use fieldUse(KeyedFile& file, const FieldInfo& f)
{
    const bool text = isTextType(f.type);
    FileBuffer* buffer = &file.buffer();
    return USE(
        [buffer, &f, text] {
            const auto* p = reinterpret_cast<const std::uint8_t*>(buffer->record.data()) + f.offset;
            return text ? readText(f, p) : numberToText(readNumber(f, p));
        },
        [buffer, &f, text](const std::string& v) {
            auto* p = reinterpret_cast<std::uint8_t*>(buffer->record.data()) + f.offset;
            if (text) writeText(f, p, v);
            else writeNumber(f, p, textToNumber(v));
        },
        !text, [&f](const std::string& v) { return fieldRefuses(f, v); });
}

// A memo of the calling thread's buffer in a text box. The buffer is taken
// here, on the form's thread, as fieldUse takes it: the text typed reaches
// the form's own record whichever thread reports it.
ControlSpec memoBox(KeyedFile& file, const std::string& label)
{
    FileBuffer* buffer = &file.buffer();
    const int index = file.declaration().memoIndex(label);
    // The index is looked up once but checked on every call. A label that is not a memo (index
    // -1), or a memos vector too short, reads as empty and drops writes.
    const auto memo = [buffer, index]() -> std::string* {
        return index >= 0 && std::size_t(index) < buffer->memos.size() ? &buffer->memos[std::size_t(index)] : nullptr;
    };
    return TEXT().use(USE([memo] { return memo() ? *memo() : std::string(); },
                          [memo](const std::string& v) {
                              if (std::string* m = memo()) *m = v;
                          },
                          false));
}

// One run of a declaration. The request and response are kept here because run() clears
// GLO_Request and GLO_Response at the start and sets GLO_Response only on the way out.
class Form final : public FormFrame {
public:
    explicit Form(const FormDeclaration& d) : d_(d) {}
    Window& window() override { return *w_; }
    int control(int fieldIndex) const override
    {
        return fieldIndex >= 0 && fieldIndex < static_cast<int>(entries_.size()) ? entries_[std::size_t(fieldIndex)] : 0;
    }
    int request() const override { return startRequest_; }
    int response() const override { return localResponse_; }

    void run();

private:
    WindowSpec declare();
    bool secured() const { return d_.secured.secured(); }
    bool autoNumbered() const { return !d_.codeKey.empty(); }
    void autoNumber();
    void deleteRecord();
    void save();
    void saveInsert();
    void saveChange();
    void reread();
    bool duplicateNamed();
    void removePlaceholder();
    void focusFirst();
    bool holdsChange() const;
    bool holdsUnsavedChange() const;
    bool keptOpenForChange(Window& w);

    const FormDeclaration& d_;
    KeyedFile* file_ = nullptr;
    // The form's own record buffer: another thread may ask whether the
    // form holds a change, and the file's buffer() is the asking thread's.
    const FileBuffer* buffer_ = nullptr;
    std::unique_ptr<Window> w_;
    Dressing dressing_;
    // startRequest_ stays fixed for the run. localResponse_ stays 2 (cancelled) until a save or
    // removal sets 1.
    int localRequest_ = 0, startRequest_ = 0, localResponse_ = 2;
    long rights_ = AllRights;
    // This is the baseline that holdsChange and saveChange compare against. It is taken again
    // after the auto-numbered add and after every reread.
    std::string savedCopy_;
    std::vector<std::string> savedMemos_;
    // Set only when autoNumber's ADD succeeded. The position lets removePlaceholder find that
    // record again, and nothing else is ever removed.
    bool placeholderAdded_ = false;
    std::string placeholderPosition_;
    // Set when autoNumber could not read the file. The window then posts CloseWindow as soon as it
    // opens.
    bool closeAtOpen_ = false;
    bool discarding_ = false;   // Cancel pressed: closing throws the change away
    bool removed_ = false;      // another station removed the record: nothing more is saved
    // Control numbers in the order of d_.fields, filled after OPEN, so an index here is a field
    // index.
    std::vector<int> entries_;
    int ok_ = 0, cancel_ = 0;
};

WindowSpec Form::declare()
{
    KeyedFile& file = *file_;
    // y is the top of the next line on the tab. Each visible field moves it down 16 dialog units,
    // starting at 22.
    struct Tab {
        std::string text;
        std::vector<ControlSpec> inside;
        int y = 22;
    };
    std::vector<Tab> tabs;
    std::string current = "General";
    // An empty tab name keeps the current tab, which starts as "General". A tab is created when it
    // is first named, so pages follow the order of the fields.
    auto tabFor = [&](const std::string& text) -> Tab& {
        if (!text.empty()) current = text;
        for (Tab& t : tabs)
            if (t.text == current) return t;
        tabs.push_back(Tab{current, {}, 22});
        return tabs.back();
    };
    int lastRight = 0;
    for (const FormField& f : d_.fields) {
        Tab& tab = tabFor(f.tab);
        // The previous visible field already moved y down a line, so a field beside it steps back
        // up. A hidden beside-field neither steps back nor advances.
        if (f.besideLast && !f.hidden) tab.y -= 16;
        int& y = tab.y;
        const int x = f.besideLast ? lastRight + 4 : 12 + d_.promptWidth;
        // Worked example: with width 200 and promptWidth 60, x = 72 and width = 200 - 72 - 14 =
        // 114. A unit makes width 100 and places the unit at 72 + 100 + 2 = 174.
        const int width = f.entryWidth ? f.entryWidth : d_.width - x - 14 - (f.unit.empty() ? 0 : 14);
        // Only visible entries set lastRight, so a besideLast field lines up after the last entry
        // shown.
        if (!f.hidden) lastRight = x + width;
        ControlSpec prompt = PROMPT(f.prompt).at(10, y, d_.promptWidth, 10).name("?" + f.field + ":Prompt");
        // A memo box spans the form from x 10. It sits 12 units lower when it has a prompt and
        // reaches down to 70 units above the form's bottom.
        ControlSpec entry = f.memo      ? memoBox(file, f.field).at(10, y + (f.prompt.empty() ? 0 : 12), d_.width - 24,
                                                                    d_.height - 70 - y)
                            : f.control ? f.control().at(x, y, width, 10)
                                        : ENTRY(f.picture).at(x, y, width, 10);
        entry.name("?" + f.field);
        // Only plain entries get a field binding here. Memo boxes bind themselves in memoBox, and
        // a declared control gets no binding from the frame.
        if (!f.memo && !f.control) {
            // A field of another file binds to that file's buffer, taken now on the form's thread.
            KeyedFile& owner = f.file ? f.file() : file;
            entry.use(fieldUse(owner, fieldOf(owner, f.field)));
        }
        ControlSpec unit = STRING(f.unit).at(x + width + 2, y, 10, 10).name("?" + f.field + ":Unit");
        if (f.hidden) {
            prompt.hide();
            entry.hide();
            unit.hide();
        }
        if (f.disabled) entry.disable();
        if (f.readOnly) entry.readOnly();
        // Every non-memo field gets a prompt, hidden or not, and so does a memo with a prompt
        // text. A besideLast field never gets one.
        if ((!f.prompt.empty() || !f.memo) && !f.besideLast) tab.inside.push_back(std::move(prompt));
        tab.inside.push_back(std::move(entry));
        if (!f.unit.empty()) tab.inside.push_back(std::move(unit));
        if (!f.hidden) y += 16;
    }
    // With no fields, the sheet still gets one empty "General" page.
    if (tabs.empty()) tabs.push_back(Tab{"General", {}, 22});
    // The form's own controls go on its first tab.
    if (d_.controls)
        for (ControlSpec& c : d_.controls()) tabs.front().inside.push_back(std::move(c));
    std::vector<ControlSpec> sheetTabs;
    for (Tab& t : tabs) sheetTabs.push_back(TAB(t.text, std::move(t.inside)));
    std::vector<ControlSpec> controls;
    // tabToNextPage looks the sheet up by the name "?CurrentTab". With width 200, OK starts at x
    // 108 and Cancel at 154, both 22 units above the bottom.
    controls.push_back(SHEET(std::move(sheetTabs)).at(4, 4, d_.width - 8, d_.height - 30).name("?CurrentTab"));
    controls.push_back(BUTTON(d_.okText).at(d_.width - 92, d_.height - 22, 42, 14).name("?OK").isDefault());
    controls.push_back(BUTTON(d_.cancelText).at(d_.width - 46, d_.height - 22, 42, 14).name("?Cancel").isCancel());
    WindowSpec windowSpec = WINDOW(d_.windowTitle).at(0, 0, d_.width, d_.height).center().controls(std::move(controls));
    if (d_.mdi) windowSpec.mdi().resize();
    return windowSpec;
}

void Form::focusFirst()
{
    if (int feq = control(d_.firstField)) w_->SELECT(feq);
}

void Form::run()
{
    // The request is read once and both globals are cleared. GLO_Response is set again only by
    // finish(), or directly when access is refused.
    localRequest_ = startRequest_ = model::GLO_Request;
    localResponse_ = 2;
    model::GLO_Request = 0;
    model::GLO_Response = 0;

    if (secured()) {
        rights_ = allowed(d_.secured);
        // Without the access bit the form answers cancelled before any file is used or bound.
        if (!(rights_ & AccessRight)) {
            accessMessage("AccessRestricted");
            model::GLO_Response = 2;
            return;
        }
    }
    if (KEYCODE() == Key::MouseRight) SETKEYCODE(0);

    file_ = &d_.primary();
    KeyedFile& file = *file_;
    buffer_ = &file.buffer();
    // The FileUse objects live for the run. finish() clears them before it sets the response.
    std::vector<data::FileUse> uses;
    uses.emplace_back(file);
    for (auto other : d_.otherFiles) uses.emplace_back(other());
    model::bindFileFields(file);

    auto finish = [&] {
        uses.clear();
        model::GLO_Response = localResponse_ ? localResponse_ : 2;
    };

    if (d_.onOpen) d_.onOpen(*this);
    if (d_.saveLinks) d_.saveLinks();
    // The baseline is taken after onOpen and saveLinks, so anything they write into the record
    // does not count as a change.
    savedCopy_ = file.record();
    savedMemos_ = file.buffer().memos;

    // localResponse_ is 1 during autoNumber and becomes 2 only if the user gives up after the
    // retries, which ends the run. When closeAtOpen_ is set instead, the response is reset to 2
    // and the window opens just to close.
    if (startRequest_ == Insert && autoNumbered()) {
        localResponse_ = 1;
        autoNumber();
        if (localResponse_ == 2) return finish();
        localResponse_ = 2;
    }
    // A delete never opens the window. Refused for lack of the Ok right, it answers cancelled.
    if (startRequest_ == Delete) {
        if (d_.deleteNeedsOkRight && !(rights_ & OkRight)) {
            accessMessage("AccessRestricted");
            return finish();
        }
        deleteRecord();
        return finish();
    }

    w_ = std::make_unique<Window>(declare());
    Window& w = *w_;
    w.OPEN();
    for (const FormField& f : d_.fields) entries_.push_back(w.FEQ("?" + f.field));
    ok_ = w.FEQ("?OK");
    cancel_ = w.FEQ("?Cancel");
    dressing_ = Dressing{d_.procedureName, WindowType::Form, d_.tips};
    dressWindow(w, dressing_);
    // Delete has returned above, so any other request keeps the window structure's own title.
    if (startRequest_ == Insert) w.setProp(0, Prop::Text, d_.insertTitle);
    else if (startRequest_ == Change) w.setProp(0, Prop::Text, d_.changeTitle);
    if (secured()) w.ALERT(Key::CtrlF8);
    if (!(rights_ & OkRight)) w.DISABLE(ok_);
    if (d_.afterWindowOpened) d_.afterWindowOpened(*this);
    if (d_.recordState) d_.recordState(*this, false);
    // The unsaved-change registration lasts until run() returns. Its test goes through
    // holdsUnsavedChange, so Cancel, completion and closeAtOpen_ all silence it.
    const UnsavedChange unsaved(w, [this] { return holdsUnsavedChange(); });
    bool initialised = false;

    while (w.ACCEPT()) {
        const int event = w.EVENT();
        const int field = w.FIELD();
        // Frame and rejected-input events are consumed here. onEvent and the field callbacks never
        // see them.
        if (frameEvent(w, dressing_, d_.secured)) continue;
        if (redisplayRejected(w)) continue;
        switch (event) {
        case Event::CloseWindow:
        case Event::CloseDown:
            // Only CloseDown asks about an unsaved change. CloseWindow from the close box, Esc or
            // Cancel closes without asking, and a placeholder is removed unless the insert
            // completed.
            if (event == Event::CloseDown && keptOpenForChange(w)) continue;
            if (autoNumbered() && localResponse_ != 1 && startRequest_ == Insert) removePlaceholder();
            break;
        case Event::OpenWindow:
            // The first OpenWindow displays the record once. A GainFocus that comes first also
            // sets initialised, and this step is then skipped.
            if (!initialised) {
                if (!w.acceptAll()) w.DISPLAY();
                initialised = true;
            }
            focusFirst();
            if (closeAtOpen_) w.POST(Event::CloseWindow);
            break;
        case Event::GainFocus:
            if (KEYCODE() == Key::MouseRight) SETKEYCODE(0);
            // Rights are read again on every focus gain. OK is then enabled, and disabled once
            // more when the Ok bit is missing.
            if (secured()) rights_ = allowed(d_.secured);
            if (w.propInt(ok_, Prop::Disable)) w.ENABLE(ok_);
            if (!(rights_ & OkRight)) w.DISABLE(ok_);
            if (!w.acceptAll()) w.DISPLAY();
            initialised = true;
            break;
        case Event::Sized:
            if (!w.acceptAll()) w.DISPLAY();
            break;
        case Event::Completed:
            save();
            break;
        default:
            break;
        }
        if (event == Event::Accepted && field) {
            if (field == ok_) {
                if (rights_ & OkRight) {
                    if (!d_.beforeOk || d_.beforeOk(*this)) {
                        // For insert or change, OK selects the whole window so each field's
                        // validation runs before Completed brings save(). Any other request posts
                        // Completed at once.
                        if (startRequest_ == Insert || startRequest_ == Change) w.SELECT();
                        else w.POST(Event::Completed);
                        if (d_.afterOk) d_.afterOk(*this);
                    }
                }
            } else if (field == cancel_) {
                localResponse_ = 2;
                // discarding_ stops holdsUnsavedChange from reporting while the window closes.
                discarding_ = true;
                w.POST(Event::CloseWindow);
            } else if (d_.onFieldAccepted) {
                for (std::size_t i = 0; i < entries_.size(); ++i)
                    if (entries_[i] == field) d_.onFieldAccepted(*this, static_cast<int>(i));
            }
        }
        if (d_.onEvent) d_.onEvent(*this, event, field);
        // After every event, OK is disabled again without the Ok right, whatever a callback
        // enabled.
        if (!(rights_ & OkRight) && w.propInt(ok_, Prop::Disable) == 0) w.DISABLE(ok_);
    }
    undressWindow(w, dressing_);
    w.CLOSE();
    finish();
}

// The record differs from the one the form opened with, or an entry holds
// text not yet taken into it.
bool Form::holdsChange() const
{
    if (buffer_->record != savedCopy_ || buffer_->memos != savedMemos_) return true;
    for (int feq : entries_)
        if (const Control* c = w_->control(feq); c && (typedNotTaken(*w_, *c) || !c->refusal.empty())) return true;
    return false;
}

// A change that closing the form would throw away: not once it is saved,
// nor once the user chose to throw it away.
bool Form::holdsUnsavedChange() const
{
    // A completed save, a form closing at open, or a delete leaves nothing to lose.
    if (discarding_ || localResponse_ == 1 || closeAtOpen_ || startRequest_ == Delete) return false;
    return holdsChange();
}

// The program's end (Main closing, the desktop session ending) reaching a
// form that holds a change asks first: Yes saves as OK does, No throws the
// change away, Cancel keeps the form (and so the program) open. The form's
// own close box and Esc stay a Cancel. True when the form stays open.
bool Form::keptOpenForChange(Window& w)
{
    if (!holdsUnsavedChange()) return false;
    const int answer = MESSAGE("Save the changes to this record?", w.prop(0, Prop::Text), Icon::Question,
                               Button::Yes + Button::No + Button::Cancel, Button::Yes);
    if (answer == Button::No) {
        discarding_ = true;
        return false;
    }
    w.CYCLE();
    // Both Yes and Cancel keep the form open. Yes posts OK's accept only while OK is enabled, so
    // without the Ok right it just keeps the form.
    if (answer == Button::Yes && w.enabled(ok_)) w.POST(Event::Accepted, ok_);
    return true;
}

void Form::autoNumber()
{
    KeyedFile& file = *file_;
    const KeyId key = file.KEY(d_.codeKey);
    const FieldInfo& code = fieldOf(file, d_.codeField);
    // Each attempt starts again from the caller's primed record, so the last record read by
    // PREVIOUS never leaks into the new one.
    const std::string primed = file.record();
    int attempts = 0;
    for (;;) {
        file.SET(key);
        file.PREVIOUS();
        long long next = 1;
        // Reading the last record by the code key gives the next code. An empty file
        // (RecordNotAvailable) starts at 1, and a last code of 41 gives 42.
        if (ERRORCODE() != 0 && ERRORCODE() != err::RecordNotAvailable) {
            data::ShowWarningWithText(35, file.declaration().label());
            // The window opens only to close again; nothing was added.
            closeAtOpen_ = true;
            file.record() = primed;
            return;
        }
        if (ERRORCODE() == 0)
            next = readNumber(code, reinterpret_cast<const std::uint8_t*>(file.record().data()) + code.offset).toInteger() + 1;
        file.record() = primed;
        writeNumber(code, reinterpret_cast<std::uint8_t*>(file.record().data()) + code.offset, Decimal(next));
        // The baseline includes the new code, so the placeholder alone does not count as a change.
        savedCopy_ = file.record();
        savedMemos_ = file.buffer().memos;
        file.ADD();
        if (ERRORCODE() == 0) {
            placeholderAdded_ = true;
            placeholderPosition_ = file.POSITION();
            return;
        }
        // A failed add reads the last code again on the next pass.
        if (++attempts < AutoNumberAttempts) continue;
        if (data::ShowWarningNoText(25) == Button::Retry) {
            attempts = 0;
            continue;
        }
        localResponse_ = 2;
        return;
    }
}

void Form::removePlaceholder()
{
    if (!placeholderAdded_) return;
    KeyedFile& file = *file_;
    file.GET(placeholderPosition_);
    // The record is looked up by its stored position. If it is gone nothing is deleted, and the
    // flag is cleared either way, so removal happens at most once.
    if (ERRORCODE() == 0) file.DELETE();
    placeholderAdded_ = false;
}

void Form::deleteRecord()
{
    // Warning 32 must be answered OK before anything is removed.
    if (data::ShowWarningNoText(32) != Button::OK) return;
    for (;;) {
        localResponse_ = 2;
        SETCURSOR(Cursor::Wait);
        // Without a remove routine the result is 1, a failure, which offers warning 18 to retry.
        const int result = d_.remove ? d_.remove() : 1;
        SETCURSOR();
        if (result == 0) {
            localResponse_ = d_.removalAnswersCancelled ? 2 : 1;
            return;
        }
        // Result 2 stops without a further message. Any other failure retries only on a Yes.
        if (result == 2 || data::ShowWarningNoText(18) != Button::Yes) return;
    }
}

void Form::save()
{
    if (startRequest_ == Insert) saveInsert();
    else if (startRequest_ == Change) saveChange();
}

void Form::saveInsert()
{
    KeyedFile& file = *file_;
    if (d_.insert) {
        if (d_.insert(*this)) {
            localResponse_ = 1;
            w_->POST(Event::CloseWindow);
        }
        return;
    }
    // An auto-numbered insert overwrites the placeholder added at open with PUT, and clearing
    // placeholderAdded_ keeps the close from removing it.
    if (autoNumbered()) file.PUT();
    else file.ADD();
    if (ERRORCODE() == 0) {
        placeholderAdded_ = false;
        localResponse_ = 1;
        w_->POST(Event::CloseWindow);
        return;
    }
    // A duplicate key that no listed key explains falls through to warning 14, as any other failed
    // add does.
    if (ERRORCODE() == err::DuplicateKey && duplicateNamed()) {
        focusFirst();
        return;
    }
    data::ShowWarningNoText(14);
    focusFirst();
}

bool Form::duplicateNamed()
{
    KeyedFile& file = *file_;
    // Each listed key is looked up with the values in the buffer. The buffer is restored after
    // every GET, so the typed record survives.
    const ErrorState error = currentErrorState();
    const FileBuffer kept = file.buffer();
    for (const FormKey& k : d_.uniqueKeys) {
        file.GET(file.KEY(k.key));
        // A hit counts only when it is a different record from the buffer's own current one.
        const bool taken = ERRORCODE() == 0 && file.buffer().current != kept.current;
        file.buffer() = kept;
        if (taken) {
            data::ShowWarningWithText(24, k.shownName);
            return true;
        }
    }
    // The error state is restored only when no key explained the duplicate.
    currentErrorState() = error;
    return false;
}

void Form::saveChange()
{
    KeyedFile& file = *file_;
    if (removed_) {
        data::ShowWarningWithText(15, data::RemovedByAnotherStation);
        focusFirst();
        return;
    }
    for (;;) {
        localResponse_ = 2;
        SETCURSOR(Cursor::Wait);
        const bool changed = file.record() != savedCopy_ || file.buffer().memos != savedMemos_;
        // An unchanged record, or a form with no update routine, is treated as saved without
        // writing.
        const int result = changed && d_.update ? d_.update(0) : 0;
        SETCURSOR();
        if (result == 0) {
            // An unchanged save answers cancelled only when unchangedAnswersFollowUp is set and
            // GLO_FollowUp is non-zero.
            if (changed || !d_.unchangedAnswersFollowUp || model::GLO_FollowUp == 0) localResponse_ = 1;
            w_->POST(Event::CloseWindow);
            return;
        }
        if (result == 1) {
            const int answer = data::ShowWarningNoText(16);
            // On warning 16, Yes retries and No closes with the response still 2. Cancel falls
            // through to the redisplay and keeps the form open.
            if (answer == Button::Yes) continue;
            if (answer == Button::No) {
                w_->POST(Event::CloseWindow);
                return;
            }
        }
        if (result == 2) reread();
        // Once removed_ is set, every later OK shows warning 15 and never writes.
        if (result == data::RIRemovedElsewhere) removed_ = true;
        w_->DISPLAY();
        focusFirst();
        return;
    }
}

// The update routine read the stored record again: the form applies its
// rules to it, and it becomes what the form edits (its links and the copy
// a change is told by), so the next OK saves what is shown.
void Form::reread()
{
    // A recordState that refuses the re-read record marks it removed. The baseline is then kept,
    // so the form still holds its change.
    if (d_.recordState && !d_.recordState(*this, true)) {
        removed_ = true;
        return;
    }
    KeyedFile& file = *file_;
    if (d_.saveLinks) d_.saveLinks();
    savedCopy_ = file.record();
    savedMemos_ = file.buffer().memos;
}

}  // namespace

Use bufferField(KeyedFile& file, const std::string& label) { return fieldUse(file, fieldOf(file, label)); }

void tabToNextPage(FormFrame& form, int fieldIndex)
{
    Window& w = form.window();
    // Only Tab counts, and not during OK's accept-all pass.
    if (KEYCODE() != Key::Tab || w.acceptAll()) return;
    const int sheet = w.FEQ("?CurrentTab");
    const Control* strip = w.control(sheet);
    const int page = w.tabOf(form.control(fieldIndex));
    // Worked example: on page 2 of 3, CHOICE is 2 < 3, so page 3 is shown. On page 3, 3 >= 3 and
    // nothing happens.
    if (!strip || !page || w.CHOICE(sheet) >= static_cast<int>(strip->children.size())) return;
    // A later field of the same page the user can still reach keeps Tab's
    // own order (a rate shown in place of a hidden number of years).
    for (int next = fieldIndex + 1;; ++next) {
        // control() returns 0 past the last declared field, which ends the search.
        const int feq = form.control(next);
        if (!feq || w.tabOf(feq) != page) break;
        if (w.visible(feq) && w.enabled(feq) && !w.control(feq)->d.skip && takesFocus(w.control(feq)->type())) return;
    }
    w.SELECT(sheet, w.CHOICE(sheet) + 1);
}

void runForm(const FormDeclaration& declaration)
{
    Form form(declaration);
    form.run();
}

}  // namespace ui
