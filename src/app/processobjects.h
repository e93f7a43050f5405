#pragma once
// Construction of the process-wide objects in their fixed order.

// Touches every process-wide object once, in start-up order, so that they are
// destroyed in the reverse order after the entry returns. Call it first.
void ConstructProcessObjects();
