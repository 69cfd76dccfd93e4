#pragma once
// FDictionnary and FDictionnaryNoCase: the text-keyed sorted maps.

#include <zfield/foundation/chaine.h>
#include <zfield/foundation/fsortedmap.h>

// A sorted map of texts in byte order (Chaine::Compare: unsigned bytes, a text before its
// own extensions). Same ownership and threading as FAssociative.
template <class V>
class FDictionnary : public FSortedMap<Chaine, V> {
 public:
  int Compare(const Chaine& a, const Chaine& b) const override { return a.Compare(b); }
};

// A sorted map of texts ignoring case: keys equal through UpperCaseTable are one key, and
// keys order by their upper-case images taken as signed bytes (Chaine::CompareNoCaseSigned),
// so accented capitals (0x80 .. 0xFF) come before plain letters. The order is part of what
// callers write out; it is fixed. Same ownership and threading as FAssociative.
template <class V>
class FDictionnaryNoCase : public FSortedMap<Chaine, V> {
 public:
  int Compare(const Chaine& a, const Chaine& b) const override { return a.CompareNoCaseSigned(b); }
};
