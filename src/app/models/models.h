#pragma once
// All business records and their enumerations.

#include "models/catalog_service.h"
#include "models/cleaner.h"
#include "models/client.h"
#include "models/color_role.h"
#include "models/enums.h"
#include "models/invoice.h"
#include "models/job.h"
#include "models/property.h"
#include "models/recurring_series.h"
