-- Ten million reads and writes of a table of 1000 numbers, indexed by the
-- counter modulo 1000 (a float key with an integral value is the integer key).
local values = {}
for k = 1, 1000 do values[k] = 0.0 end
local i = 0.0
while i < 10000000 do
  local index = i % 1000 + 1
  values[index] = values[index] + 1
  i = i + 1
end
print(string.format("%.0f", values[1000]))
