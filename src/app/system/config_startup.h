#pragma once
// The configuration at start-up: the record opened (created with the defaults on a first start), the
// layers below told where its settings come from, and the texts of its menu language loaded.
void config_startUp();
// Drops the texts and the hooks again.
void config_shutDown();
