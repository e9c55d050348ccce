/*
 * Copies the built-in release's title picture and credit text, with the music module, into vectors
 * the caller owns and may replace.
 */
#include "tools/kit/built_in.h"

#include "intro/data.h"
#include "intro/release.h"

namespace kit {

Release BuiltInRelease() {
    const intro::Release release = intro::ReleaseFrom(intro::BuiltInData, {});
    return {{release.TitlePicture.begin(), release.TitlePicture.end()},
            {release.CreditText.begin(), release.CreditText.end()},
            {intro::MusicModule.begin(), intro::MusicModule.end()}};
}

}  // namespace kit
