#include <zfield/ztools/asso_img_list.h>

int ZAssoImgList::Add(uint32_t iconId, HINSTANCE module) {
  entries_.emplace_back(iconId, module);
  return GetCount() - 1;
}

uint32_t ZAssoImgList::GetID(int i) const {
  const ImgListEntry* entry = GetEntry(i);
  return entry != nullptr ? entry->GetID() : 0;
}

int ZAssoImgList::Find(uint32_t iconId) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (entries_[static_cast<std::size_t>(i)].GetID() == iconId) return i;
  }
  return -1;
}

const ImgListEntry* ZAssoImgList::GetEntry(int i) const {
  return i >= 0 && i < GetCount() ? &entries_[static_cast<std::size_t>(i)] : nullptr;
}

const IconImage* ZAssoImgList::GetImage(int i) const {
  const ImgListEntry* entry = GetEntry(i);
  return entry != nullptr ? entry->ImageFor(imageSize_) : nullptr;
}
