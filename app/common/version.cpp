/*
 * Joins the caller's program name to text fixed at compile time; the QVN_ macros must be string
 * literals, since they are pasted between neighbouring literals.
 */
#include "app/common/version.h"

namespace app_common {

std::string VersionText(std::string_view program) {
    std::string text(program);
    text += " " QVN_VERSION " (" QVN_RELEASE_NAME " release intro on a simulated PC)\n";
    text += "OPL2 cores (--opl): nuked (Nuked OPL3 in OPL2 mode, accurate; the default),\n"
            "                    fast (the DOSBox OPL emulator), both from libadplug " QVN_ADPLUG_VERSION "\n";
    return text;
}

std::string_view ProjectVersion() { return QVN_VERSION; }

}  // namespace app_common
