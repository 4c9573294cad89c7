#pragma once

// The report menu and the report pages, by class name.
void registerReportScreens();
