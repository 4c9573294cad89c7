#pragma once

// The bill-payment screens: the agent screen and the digital price list.
void registerBillpayScreens();
