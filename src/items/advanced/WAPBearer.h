// The settings of one bearer of one WAP setting group.
#pragma once

#include "items/ObjectPhoneItem.h"

class CWAPBearer : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWAPBearer)
};
