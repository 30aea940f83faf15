// The frames' shared event handling and field reading (see frame_events.h).
#include "ui/frame_events.h"

#include "platform/files/keyed_file.h"
#include "platform/values/record_codec.h"
#include "platform/values/text.h"
#include "platform/windows/event.h"
#include "platform/windows/message_box.h"
#include "platform/windows/rejected.h"
#include "platform/windows/window.h"
#include "ui/access.h"

#include <stdexcept>

namespace ui {

using namespace platform;

bool frameEvent(Window& w, const Dressing& dressing, const Secured& secured)
{
    return dressEvent(w, dressing) || accessEvent(w, secured);
}

bool accessEvent(Window& w, const Secured& secured)
{
    if (!secured.secured() || w.EVENT() != Event::AlertKey || KEYCODE() != Key::CtrlF8) return false;
    editAccess(secured.rightsString, secured.procedureKey);
    SETKEYCODE(0);
    return true;
}

bool redisplayRejected(Window& w) { return tellRejected(w); }

const FieldInfo& fieldOf(const KeyedFile& file, const std::string& label)
{
    const int i = file.declaration().fieldIndex(label);
    if (i < 0) throw std::invalid_argument("no field " + label + " in " + file.declaration().label());
    return file.declaration().fieldRows()[static_cast<std::size_t>(i)];
}

std::string fieldText(const std::string& image, const FieldInfo& f)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(image.data()) + f.offset;
    if (isTextType(f.type)) return readText(f, p);
    if (f.type == FieldType::Real || f.type == FieldType::SReal) return numberToText(Decimal::fromDouble(readReal(f, p)));
    return numberToText(readNumber(f, p));
}

}  // namespace ui
