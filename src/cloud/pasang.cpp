/*
 * Swaps a restored document into the store, inheriting an empty id and never lowering meta.rev,
 * then calls fix.
 */
#include "cloud/pasang.h"

namespace lorvika {

void pasangData(Store& s, Data baru) {
  const DataMeta& lama = s.D->meta;
  if (baru.meta.id.empty()) baru.meta.id = lama.id;
  if (baru.meta.rev < lama.rev) baru.meta.rev = lama.rev;
  s.D = std::make_unique<Data>(std::move(baru));
  s.fix();
}

}  // namespace lorvika
