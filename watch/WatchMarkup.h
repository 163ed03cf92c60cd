#pragma once

#include <string_view>

namespace ZENIT::WATCH {

// The live page's own style and script elements, made at build time from web/.
extern const std::string_view WATCH_MARKUP;

}  // namespace ZENIT::WATCH
