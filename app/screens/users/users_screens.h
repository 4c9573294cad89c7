#pragma once

// Registers the user-management, role-permission and worker/salesman
// screens with the screen catalogue.
void registerUsersScreens();
