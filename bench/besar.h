// A deterministic synthetic "large kost": 300 rooms and ten years of tenants, rent bills,
// payments, cash entries, meter readings and complaints. The same seed gives the same document.
#pragma once

#include "store/records.h"

namespace lorvika::bench {

Data kostBesar();

}  // namespace lorvika::bench
