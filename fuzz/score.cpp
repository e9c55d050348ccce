// Fuzz harness: the input is score text. It builds to a module or to an
// error, never both; a module it builds dumps to a score that builds to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/score/score.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A heap copy of exactly the input's size, so that the bytes past its
    // end are a red zone.
    const std::vector<char> text(data, data + size);
    const score::BuildResult built = score::Build(std::string_view(text.data(), text.size()));
    if (built.error.empty() == built.module.empty()) std::abort();
    if (built.module.empty()) return 0;
    const score::BuildResult again = score::Build(score::Dump(built.module));
    if (!again.error.empty() || again.module != built.module) std::abort();
    return 0;
}
