! SPDX-License-Identifier: BSD-3-Clause
! A Fortran host of an installed bbnrates: the rates at a few temperatures,
! the bundled thermal-history table loaded and interpolated, the diagnostics
! with a prefix of its own.
!
! usage: fortran_host STANDARD_HISTORY
program fortran_host
    use bbnrates
    implicit none

    ! Photon temperature in MeV, as the table holds it, for T9 = 1.
    real(c_double), parameter :: mev_per_T9 = 0.08617333262d0
    real(c_double) :: f(0:RATE_SLOTS - 1), r(0:RATE_SLOTS - 1), y, enu, t
    real(c_double) :: q(0:RATE_SLOTS - 1), sampled(0:RATE_SLOTS - 1), sampled_r(0:RATE_SLOTS - 1)
    real(c_double), pointer :: temperatures(:)
    real(c_double) :: rows(FREEZEOUT_COLUMNS, FREEZEOUT_ROWS), Y_p, draws(3), one(1)
    real(c_double) :: born(RATE_PN_BORN_VALUES)
    real(c_double) :: T9s(3), f1(3), r1(3)
    integer(c_int) :: n_rows, k
    type(cosmo_cursor) :: cursor
    character(len=4096) :: path
    character(len=256) :: message
    type(c_ptr) :: joined
    integer :: failures = 0

    if (command_argument_count() < 1) then
        write (*, '(a)') 'usage: fortran_host STANDARD_HISTORY'
        stop 2
    end if
    call get_command_argument(1, path)

    call bdf_rates(0, 0, f, r, 2.0d0, 2.0d0, 880.0d0, 1.0d0)
    call check(near(f(1), 0.0016702d0, 5d-5), 'n->p rate at T9 = 2, tau_n = 880 s')
    call check(near(r(1), 7.2368d-07, 5d-5), 'p->n rate at T9 = 2, tau_n = 880 s')
    call check(all(f(2:11) == 0) .and. f(0) == 0, 'bdf_rates leaves slots 0 and 2-11 at 0')
    call rate_all(0, f, 10.0d0)
    call check(near(f(19), 6.98d7, 1d-3), 'slot 19 at T9 = 10')
    call rate_weak(2, f)
    call check(near(f(3), 0.08269999999999998d0, 1d-15), 'low decay rate of slot 3')
    call check(near(rate_pn_enu(4, 100, 10.0d0, 9.0d0, 0.0d0), 130.9307034d0, 1d-9), &
               'integrated process 4 at T9 = 10, Tnu9 = 9')

    ! Deviates of +1 give the high rates, of 0 the central ones, bit for bit.
    q = 1
    sampled = 0
    f = 0
    call rate_weak_sampled(q, sampled)
    call rate_weak(1, f)
    call check(all(sampled(2:11) == f(2:11)), 'deviates of +1 give the high decay rates')
    q = 0
    call bdf_rates_sampled(q, BDF_SCALE_NUCLEAR, sampled, sampled_r, 3.0d0, 3.0d0, 880.0d0, 1.5d0)
    call bdf_rates(0, BDF_SCALE_NUCLEAR, f, r, 3.0d0, 3.0d0, 880.0d0, 1.5d0)
    call check(all(sampled == f) .and. all(sampled_r == r), &
               'deviates of 0 give the central rates of bdf_rates')

    ! The deviates of a fixed draw, and slot 1 at three temperatures in one call.
    call check(draw_deviates(2024_c_int64_t, 0_c_int64_t, q, message, len(message)) == 0 .and. &
               q(0) == 2.3886255984108016d0 .and. q(1) == 0.48015604640037923d0, &
               'the deviates of draw 0 of seed 2024')
    T9s = [0.5d0, 2.0d0, 30.0d0]
    call check(rate_pn_many(1, 3, T9s, T9s, 880.0d0, f1, r1, message, len(message)) == 0, &
               'rate_pn_many at three temperatures')
    do k = 1, 3
        call rate_pn(1, f, r, T9s(k), T9s(k), 880.0d0)
        call check(f1(k) == f(1) .and. r1(k) == r(1), 'rate_pn_many is rate_pn, to the bit')
    end do
    call check(rate_pn_many(0, -1, T9s, T9s, 880.0d0, f1, r1, message, len(message)) == &
               HOST_BAD_COUNT, 'a negative count is refused')

    ! A diagnostic, first with the library's prefix, then with the host's.
    call check(rate_pn_enu_checked(5, 10, 1.0d0, 1.0d0, 0.0d0, enu, message, len(message)) &
               == 90, 'process type 5 is refused with 90')
    call check(message_text(message) == 'ERROR  : Unknown n <--> p beta reaction type.' &
               // new_line('a'), 'the message with the prefix ERROR  :')
    call set_error_prefix('fortran host:')
    call check(error_prefix() == 'fortran host:', 'ERROR holds the host''s prefix')
    call check(rate_pn_enu_checked(0, 10, 1.0d0, 1.0d0, 0.0d0, enu, message, len(message)) &
               == 90, 'process type 0 is refused with 90')
    call check(message_text(message) == 'fortran host: Unknown n <--> p beta reaction type.' &
               // new_line('a'), 'the message with the host''s prefix')

    ! The bundled table.
    call check(load_cosmo_data_checked(c_string(path), message, len(message)) == 0, &
               'the installed standard history loads')
    call check(logical(cosmo_data_loaded) .and. COSMO_ROWS == 1001, 'the table has 1001 rows')
    temperatures => cosmo_column(COL_TEMPERATURE)
    call check(near(temperatures(1), 100 * mev_per_T9, 1d-15), 'the first row is at T9 = 100')
    call check(near(bdf_time(mev_per_T9), 168.1d0, 3d-4), 't = 168.1 s at T9 = 1')
    call check(near(bdf_time(3 * mev_per_T9), 12.67d0, 4d-4), 't = 12.67 s at T9 = 3')
    t = bdf_time(mev_per_T9)
    call check(near(temperature(t), mev_per_T9, 1d-13), 'temperature(time(T)) is T')
    call check(near(bdf_nb_eta(t), nb_eta_final_ratio(t), 0d0), 'bdf_nb_eta is nb_eta_final_ratio')
    ! Through a cursor: the stateless bits, and a stale cursor after a reload.
    do k = 1, 50
        t = 0.02d0 * 1.2d0**k
        y = temperature(t)
        call check(bdf_temperature_cursor(cursor, t) == y .and. &
                   interp_cosmo_data_cursor(cursor, COL_TIME, COL_TEMPERATURE, t) == y, &
                   'a cursor gives the stateless temperature')
    end do
    call check(cursor%generation /= 0 .and. cursor%bracket(COL_TIME) == &
               find_index(cosmo_column(COL_TIME), COSMO_ROWS, t), &
               'the cursor holds the row of its last lookup by time')
    call check(bdf_time_cursor(cursor, mev_per_T9) == bdf_time(mev_per_T9), &
               'a cursor gives the stateless time')
    call check(load_cosmo_data_checked(c_string(path), message, len(message)) == 0, &
               'the table loads again')
    call check(interp_cosmo_data_cursor_checked(cursor, COL_TIME, COL_TEMPERATURE, t, y, &
               message, len(message)) == 87, 'the cursor of the earlier load is stale')
    cursor = cosmo_cursor()
    call check(interp_cosmo_data_cursor_checked(cursor, COL_TIME, COL_TEMPERATURE, t, y, &
               message, len(message)) == 0 .and. y == temperature(t), 'a reset cursor works')
    t = bdf_time(mev_per_T9)
    y = -1
    call check(interp_cosmo_data_checked(COL_TIME, COL_TEMPERATURE, -1.0d0, y, message, &
               len(message)) == 84 .and. y == -1, 'a time before the table fails with 84')
    call check(message_text(message) == 'fortran host: Cannot perform interpolation: ' // &
               'index out of range for x = -1.000e+00.' // new_line('a'), &
               'the message of 84 with the host''s prefix')

    ! The freeze-out run and a Monte Carlo of it through the table.
    call check(freezeout_run(FREEZEOUT_TAU_N, 1.0d0, 1.0d0, rows, n_rows, Y_p, message, &
               len(message)) == 0 .and. n_rows == 6, 'the standard freeze-out run has six rows')
    call check(rows(1, 6) == FREEZEOUT_BOTTLENECK_T9 .and. Y_p == 2 * rows(3, 6) .and. &
               near(Y_p, 0.2511d0, 2d-4), 'Y_p = 2 X_n = 0.2511 at the bottleneck')
    call rate_pn_born(1.0d0, 1.0d0, born)
    call check(near(born(1), 1.73898263642963d0, 1d-12) .and. born(6) > 1.019d0 .and. &
               born(6) < 1.0195d0, 'rate_pn_born: process 1 converged, and the n->p factor')
    call check(freezeout_monte_carlo(77_c_int64_t, 0_c_int64_t, 3, FREEZEOUT_TAU_N, 0.5d0, 2, &
               draws, message, len(message)) == 0, 'a Monte Carlo of three draws on two threads')
    call check(freezeout_monte_carlo(77_c_int64_t, 2_c_int64_t, 1, FREEZEOUT_TAU_N, 0.5d0, 1, &
               one, message, len(message)) == 0 .and. one(1) == draws(3), &
               'draw 2 alone gives the bits of draw 2 among three')
    call check(freezeout_monte_carlo(77_c_int64_t, 0_c_int64_t, 3, FREEZEOUT_TAU_N, 0.5d0, &
               HOST_MAX_THREADS + 1, draws, message, len(message)) == HOST_BAD_ARGUMENT, &
               'more threads than HOST_MAX_THREADS are refused')
    call bdf_free_cosmo()
    call check(freezeout_run(FREEZEOUT_TAU_N, 1.0d0, 1.0d0, rows, n_rows, Y_p, message, &
               len(message)) == 83, 'the run without a table is refused with 83')
    call check(.not. logical(cosmo_data_loaded) .and. .not. associated(cosmo_column(COL_TIME)), &
               'the table is freed')

    ! Utilities.
    call check(factorial(20) == 2432902008176640000.0d0, '20! exactly')
    call check(bbnrates_max(1.0d0, 2.0d0) == 2 .and. bbnrates_min(1.0d0, 2.0d0) == 1, &
               'max and min')
    joined = join_strings(c_string('big'), c_string(' bang'))
    call check(fortran_string(joined) == 'big bang', 'join_strings')
    call c_free(joined)
    call check(logical(.not. use_color), 'use_color is false')

    if (failures > 0) then
        write (*, '(i0, a)') failures, ' checks failed'
        stop 1
    end if

contains

    subroutine check(ok, what)
        logical, intent(in) :: ok
        character(len=*), intent(in) :: what
        if (.not. ok) then
            write (*, '(2a)') 'FAILED: ', what
            failures = failures + 1
        end if
    end subroutine

    logical function near(value, expected, tolerance)
        real(c_double), intent(in) :: value, expected, tolerance
        near = abs(value / expected - 1) <= tolerance
    end function

    ! The text of a message buffer, up to its terminating nul.
    function message_text(buffer) result(text)
        character(len=*), intent(in) :: buffer
        character(len=:), allocatable :: text
        text = buffer(1:index(buffer, c_null_char) - 1)
    end function

end program
