-- A million numbers through string.format("%.15g"), adding up the lengths
-- of the texts.
local i, total = 0.0, 0
while i < 1000000 do
  total = total + #string.format("%.15g", i * 1.1)
  i = i + 1
end
print(total)
