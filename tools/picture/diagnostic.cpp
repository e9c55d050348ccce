#include "tools/picture/diagnostic.h"

#include "tools/picture/repertoire.h"
#include "tools/picture/utf8.h"

namespace picture {

std::string Format(std::string_view file, const Diagnostic& d) {
    return std::string(file) + ":" + std::to_string(d.row) + ":" + std::to_string(d.column) + ": " + d.message;
}

std::string Quoted(std::uint8_t code) {
    std::string quoted(1, '\'');
    quoted += EncodeUtf8(ToUnicode(code));
    quoted += '\'';
    return quoted;
}

}  // namespace picture
