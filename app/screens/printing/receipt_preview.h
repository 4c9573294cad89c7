#pragma once

class QWidget;
class ReceiptTemplate;

// The system print and preview dialog for a receipt in its design: the
// preview re-paints the same pages as the PDF.
void showReceiptPreview(QWidget *parent, const ReceiptTemplate &receipt);
