#pragma once
// ZField: typed values, records, keys and descriptions for indexed record files.
// This umbrella header gives the whole public interface; each subsystem adds its headers
// to its own section below.

// Foundation: texts, containers, the block pool, text lists.
#include <zfield/foundation/chaine.h>
#include <zfield/foundation/fassociative.h>
#include <zfield/foundation/fdictionnary.h>
#include <zfield/foundation/fsortedmap.h>
#include <zfield/foundation/ptableau.h>
#include <zfield/foundation/shared_handle.h>
#include <zfield/foundation/zflag.h>

// Value types: fixed-point numbers, dates and times, timestamps, binary values, rich text.
#include <zfield/values/blob.h>
#include <zfield/values/currency.h>
#include <zfield/values/date.h>
#include <zfield/values/date_names.h>
#include <zfield/values/number_text.h>
#include <zfield/values/rtf.h>
#include <zfield/values/time_of_day.h>
#include <zfield/values/timestamp.h>
#include <zfield/values/timezone.h>

// Type system: catalogue, handlers, registries.
#include <zfield/types/handler_layers.h>
#include <zfield/types/handler_registry.h>
#include <zfield/types/numeric_handlers.h>
#include <zfield/types/type_catalogue.h>
#include <zfield/types/type_codes.h>
#include <zfield/types/type_handler.h>

// Variants.

// Dictionary binding and descriptions.
#include <zfield/ziradiz/dico.h>
// Records, keys, extracts, field trees, compact property text.
