#include "sewa_actions.h"

void kirimWaPengingat(QWidget *, const Row &)
{
}

void cetakUlangKontrak(QWidget *, const Row &)
{
}
