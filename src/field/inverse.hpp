// Transitional spelling of field::inv (field/mod.hpp).
#pragma once

#include "field/mod.hpp"

namespace gcd6::field {
using detail::inverse;
}
