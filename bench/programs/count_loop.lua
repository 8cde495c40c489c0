-- Ten million passes of a while loop with additions, a multiplication and a
-- comparison, on floating-point numbers as in Kolvo.
local i, sum = 0.0, 0.0
while i < 10000000 do
  i = i + 1
  sum = sum + i * 2
end
print(string.format("%.0f", sum))
