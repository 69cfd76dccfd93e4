#include <zfield/ztools/dual_asso_img_list.h>

const IconImage* ZDualAssoImgList::GetLargeImage(int i) const {
  const ImgListEntry* entry = entries_.GetEntry(i);
  return entry != nullptr ? entry->ImageFor(largeSize_) : nullptr;
}
