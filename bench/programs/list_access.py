# Ten million reads and writes of a list of 1000 numbers, indexed by the
# counter modulo 1000 (an integer counter: list indices must be integers).
values = [0.0] * 1000
i = 0
while i < 10000000:
    index = i % 1000
    values[index] = values[index] + 1
    i = i + 1
print("%.0f" % values[999])
