// The crash marker in WIN.INI.
#include "data/crash_marker.h"

#include "upgrade/upgrade.h"

#include "platform/values/errors.h"
#include "platform/system/ini.h"

namespace data {

namespace {
constexpr const char* MarkerKey = "BadFile";

// Writing the marker must not disturb the error state that the file
// operations around it leave for the caller and for the warnings.
void putMarker(const std::string& value)
{
    const platform::ErrorState kept = platform::currentErrorState();
    // The marker only has to outlive a crash of the program, not of the machine.
    platform::PUTINI(crashMarkerSection(), MarkerKey, value, platform::WinIni, platform::IniSync::SurvivesProcess);
    platform::currentErrorState() = kept;
}
}  // namespace

std::string crashMarkerSection() { return upgrade::ds_AppName(); }

void writeCrashMarker(const std::string& diskName) { putMarker(diskName); }

void clearCrashMarker() { putMarker(""); }

std::string readCrashMarker() { return platform::GETINI(crashMarkerSection(), MarkerKey, ""); }

}  // namespace data
