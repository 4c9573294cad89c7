#pragma once

// Lets every screen area register its screens with the catalogue. Runs each
// area's registration once, however often it is called.
void registerScreenAreas();
