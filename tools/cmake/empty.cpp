// SPDX-License-Identifier: MIT
// Keeps a library target non-empty while its sources are being written.
