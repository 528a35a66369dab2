#pragma once

class TADOBrowser;
class TOrvexMainData;
struct OrvexChooserRequest;

// The chooser window of a request of the document editor, not yet created: its kind's
// class with the request's caption.
TADOBrowser *CreateOrvexChooser(const OrvexChooserRequest &request);

// Installs the opener of the document editor's choosers, and binds the main data
// module's account choice to TAccSelBrowser. Called once the main data module exists.
void InstallOrvexChoosers(TOrvexMainData &data);
